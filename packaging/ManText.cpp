#include "ManText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isFence(const QString &line)
{
    return line.startsWith(QStringLiteral("```"));
}

// Keeps a line from being taken for a request: roff reads a leading '.' or '\'' as one, and
// help2man a leading '[' or '/' in its include files.
QString guarded(const QString &line)
{
    return !line.isEmpty() && QStringLiteral(".'[/").contains(line.front())
               ? QStringLiteral("\\&") + line
               : line;
}

// A literal: its backslashes printed as such and its hyphens as the minus signs they are.
QString literal(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
}

QString inlineRoff(const QString &text)
{
    const QStringList pieces = text.split(u'`');
    QString roff;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        roff += i % 2 ? QStringLiteral("\\fB") + literal(pieces[i]) + QStringLiteral("\\fR")
                      : QString(pieces[i]).replace(u'\\', QStringLiteral("\\e"));
    }
    static const QRegularExpression strong(QStringLiteral(R"(\*\*(.+?)\*\*)"));
    return guarded(roff.replace(strong, QStringLiteral(R"(\fB\1\fR)")));
}

// The cells of a table row; "\|" is a bar inside a cell.
QStringList cells(const QString &row)
{
    static const QRegularExpression bar(QStringLiteral(R"((?<!\\)\|)"));
    QStringList cells = row.trimmed().split(bar);
    cells = cells.mid(1, cells.size() - 2);
    for (QString &cell : cells)
        cell = cell.trimmed().replace(QStringLiteral("\\|"), QStringLiteral("|"));
    return cells;
}

} // namespace

std::optional<QString> markdownSection(const QString &markdown, const QString &heading)
{
    const QStringList lines = markdown.split(u'\n');
    const qsizetype start = lines.indexOf(QStringLiteral("## ") + heading);
    if (start < 0)
        return std::nullopt;
    QStringList body;
    bool inCode = false;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (isFence(line))
            inCode = !inCode;
        else if (!inCode &&
                 (line.startsWith(QStringLiteral("# ")) || line.startsWith(QStringLiteral("## "))))
            break;
        body << line;
    }
    return body.join(u'\n').trimmed();
}

QString markdownToRoff(const QString &markdown)
{
    QStringList roff;
    QStringList paragraph;
    const auto startBlock = [&roff] {
        if (!roff.isEmpty())
            roff << QStringLiteral(".PP");
    };
    const auto endParagraph = [&] {
        if (paragraph.isEmpty())
            return;
        startBlock();
        roff << inlineRoff(paragraph.join(u' '));
        paragraph.clear();
    };
    static const QRegularExpression buildFolder(QStringLiteral(R"(\bbuild/bin/)"));
    bool inCode = false;
    int tableRow = 0; // rows of the table so far; the first two are its head and the rule
    for (const QString &line : markdown.split(u'\n')) {
        if (isFence(line)) {
            endParagraph();
            if (!inCode)
                startBlock();
            roff << (inCode ? QStringLiteral(".fi") : QStringLiteral(".nf"));
            inCode = !inCode;
        } else if (inCode) {
            roff << guarded(literal(QString(line).remove(buildFolder)));
        } else if (line.startsWith(u'|')) {
            endParagraph();
            if (tableRow++ >= 2) {
                const QStringList row = cells(line);
                roff << QStringLiteral(".TP") << inlineRoff(row.value(0))
                     << inlineRoff(row.mid(1).join(u' '));
            }
        } else {
            tableRow = 0;
            if (line.trimmed().isEmpty())
                endParagraph();
            else
                paragraph << line.trimmed();
        }
    }
    endParagraph();
    return roff.join(u'\n') + u'\n';
}
