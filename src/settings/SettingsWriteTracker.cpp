/*
 * Follows a write from begin() through its owed answers to an optional read-back check in
 * settingsArrived(). When the last answer comes in without a refusal, the written values go to the
 * model, and with read-back on they move to m_verifying. While that is set, the rows the model
 * reports are collected for the comparison.
 */
#include "settings/SettingsWriteTracker.h"

#include "i18n/Dictionary.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"

#include <utility>

SettingsWriteTracker::SettingsWriteTracker(SettingsModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &SettingsModel::reported, this, [this](int row) {
        if (m_verifying)
            m_reportedRows.insert(row);
    });
}

void SettingsWriteTracker::begin(int answers)
{
    m_written = m_model.writtenValues();
    m_answersOwed = answers;
    m_refused = false;
}

void SettingsWriteTracker::reset()
{
    m_verifying.reset();
    m_answersOwed = 0;
    m_written.clear();
}

SettingsWriteTracker::Answer SettingsWriteTracker::answer(bool ok, bool readBack)
{
    // One refusal sticks until the next begin(): with three answers owed, ok, refused, ok ends
    // with last true and taken false.
    m_refused = m_refused || !ok;
    Answer result;
    // An answer that comes when none is owed, as after reset(), neither counts below zero nor ends
    // a write.
    result.last = m_answersOwed > 0 && --m_answersOwed == 0;
    result.taken = result.last && !m_refused;
    if (result.taken) {
        m_model.acceptWritten(m_written);
        if (readBack) {
            m_verifying = std::exchange(m_written, {});
            m_reportedRows.clear();
            result.readBack = true;
        }
        m_written.clear();
    }
    return result;
}

void SettingsWriteTracker::settingsArrived(int language)
{
    if (!m_verifying)
        return;
    // Emptied before comparing, so each write is verified once and later arrivals return early.
    const QHash<int, Variant> written = *std::exchange(m_verifying, std::nullopt);
    QStringList differing;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const SettingRow &row = m_model.row(it.key());
        if (row.number <= 0)
            continue; // shown, not written (a hub's master information)
        // A row the device left out may still show the written value, so comparing values alone
        // could pass it as confirmed.
        if (!m_reportedRows.contains(it.key()))
            differing.append(SettingsComparison::caption(row, language) + QStringLiteral(": ") +
                             translate(language, QStringLiteral("ReadBackMissing")));
        else if (!m_model.value(it.key()).sameAs(it.value()))
            differing.append(SettingsComparison::caption(row, language) + QStringLiteral(": ") +
                             SettingsComparison::valueText(row, it.value(), language) +
                             QStringLiteral(" → ") +
                             SettingsComparison::valueText(row, m_model.value(it.key()), language));
    }
    const bool same = differing.isEmpty();
    const QString detail = same ? translate(language, QStringLiteral("ReadBackSame"))
                                : translate(language, QStringLiteral("ReadBackDiffers"))
                                      .arg(differing.size())
                                      .arg(differing.join(QStringLiteral("; ")));
    Q_EMIT verified(same, detail, differing);
}
