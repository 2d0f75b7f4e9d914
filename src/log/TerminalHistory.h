#pragma once

#include <QString>
#include <QStringList>

// The lines sent from the terminal, newest last, recalled with Up and Down and kept in a file
// across runs. A line sent twice in a row is kept once; the oldest go beyond `limit`.
class TerminalHistory
{
public:
    explicit TerminalHistory(QString path = QString(), int limit = 100);

    void add(const QString &line);
    // The line before the one recalled last (the newest at first); `draft` is what the input
    // held when the recall began, given back by next() at the end.
    QString previous(const QString &draft);
    QString next();
    QStringList lines() const { return m_lines; }

private:
    void save() const;

    QString m_path;
    int m_limit;
    QStringList m_lines;
    qsizetype m_position = 0; // m_lines.size(): not recalling
    QString m_draft;
};
