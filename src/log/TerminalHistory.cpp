#include "log/TerminalHistory.h"

#include "core/SafeFile.h"

#include <QFile>

TerminalHistory::TerminalHistory(QString path, int limit)
    : m_path(std::move(path))
    , m_limit(limit)
{
    QFile file(m_path);
    if (!m_path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // One line per entry; a line break inside an entry is kept as "\n".
        for (const QByteArray &line : file.readAll().split('\n')) {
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
