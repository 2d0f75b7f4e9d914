#include "log/TerminalHistory.h"

#include "core/SafeFile.h"

namespace {
// Far more than the lines the terminal recalls.
constexpr qint64 HistoryCap = 1 << 20;
} // namespace

TerminalHistory::TerminalHistory(QString path, int limit)
    : m_path(std::move(path))
    , m_limit(limit)
{
    QString error;
    const std::optional<QByteArray> text =
        m_path.isEmpty() ? std::nullopt : SafeFile::readRegular(m_path, HistoryCap, &error);
    if (text) {
        // One line per entry; a line break inside an entry is kept as "\n".
        for (const QByteArray &line : text->split('\n')) {
            if (!line.isEmpty())
                m_lines.append(
                    QString::fromUtf8(line).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        }
        if (m_lines.size() > m_limit)
            m_lines = m_lines.mid(m_lines.size() - m_limit);
    }
    m_position = m_lines.size();
}

void TerminalHistory::add(const QString &line)
{
    if (!line.isEmpty() && (m_lines.isEmpty() || m_lines.constLast() != line)) {
        m_lines.append(line);
        if (m_lines.size() > m_limit)
            m_lines.removeFirst();
        save();
    }
    m_position = m_lines.size();
    m_draft.clear();
}

QString TerminalHistory::previous(const QString &draft)
{
    if (m_position == m_lines.size())
        m_draft = draft;
    if (m_position > 0)
        --m_position;
    return m_lines.isEmpty() ? draft : m_lines.at(m_position);
}

QString TerminalHistory::next()
{
    if (m_position < m_lines.size())
        ++m_position;
    return m_position == m_lines.size() ? m_draft : m_lines.at(m_position);
}

void TerminalHistory::save() const
{
    if (m_path.isEmpty())
        return;
    QByteArray text;
    for (const QString &line : m_lines)
        text += QString(line).replace(QStringLiteral("\n"), QStringLiteral("\\n")).toUtf8() + '\n';
    // The history is a convenience: a full disk or a read-only folder costs only the recall, and
    // never the lines kept before.
    QString error;
    SafeFile::write(m_path, text, &error);
}
