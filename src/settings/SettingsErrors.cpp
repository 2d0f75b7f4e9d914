/*
 * Keeps one error text per setting number and tracks which is on screen, so that `m_current` is -1
 * exactly when every slot is empty.
 */
#include "settings/SettingsErrors.h"

#include <algorithm>

bool SettingsErrors::set(int number, const QString &text)
{
    if (number < 0 || number >= Size || m_errors[number] == text)
        return false;
    m_errors[number] = text;
    if (!text.isEmpty()) {
        m_current = number;
        return true;
    }
    // With 7 and 3 left, 3 is shown.
    const auto lowest = std::find_if(m_errors.cbegin(), m_errors.cend(),
                                     [](const QString &e) { return !e.isEmpty(); });
    m_current = lowest == m_errors.cend() ? -1 : int(lowest - m_errors.cbegin());
    return true;
}

void SettingsErrors::clear()
{
    m_errors.fill(QString());
    m_current = -1;
}
