#pragma once

#include <QString>

#include <array>

// The validation errors of the settings page, one slot per setting number. The error on screen
// is the one reported last; once it is cleared, the one of the lowest number takes its place.
class SettingsErrors
{
public:
    static constexpr int Size = 256;

    // Records (non-empty text) or clears the error of `number`; false when nothing changed
    // (an equal text, or a number outside 0..255).
    bool set(int number, const QString &text);
    // The number whose error is on screen, -1 for none.
    int current() const { return m_current; }
    QString currentText() const { return m_current < 0 ? QString() : m_errors[m_current]; }
    QString text(int number) const
    {
        return number >= 0 && number < Size ? m_errors[number] : QString();
    }
    bool any() const { return m_current >= 0; }
    void clear();

private:
    std::array<QString, Size> m_errors;
    int m_current = -1;
};
