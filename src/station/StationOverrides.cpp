/*
 * Turns the CSV text of per-terminal overrides into a hash keyed by IMEI, or stops at the first
 * fault with a message that gives its line. parse walks the lines once: the first one that is not
 * blank becomes the header, and later ones are split by cellsOf and matched to it by column
 * position. A fault discards what was gathered so far, so a caller gets the whole table or
 * nothing.
 */
#include "station/StationOverrides.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString ImeiColumn = QStringLiteral("imei");
const QString PasswordColumn = QStringLiteral("password");
// StationRecipe.cpp asks the same length of the recipe's own password. Keep the two equal, since
// passwordOf hands out either one.
constexpr qsizetype PasswordLength = 6;

// The cells of one line; nullopt when a quote is left open.
std::optional<QStringList> cellsOf(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Tested before the plain quote, which would otherwise close and reopen the cell and lose
        // the character: "a""b" gives a"b.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            cell += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last cell has no comma after it. This also means the list has at least one cell, which
    // parse relies on when it calls first().
    cells.append(cell.trimmed());
    return cells;
}

bool isImei(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{15}$"));
    return digits.match(text).hasMatch();
}

// A setting's alias as descriptions name them: type, setting number and view ("206_13_1"), or a
// hub slot's field ("sensor_2_6").
bool isAlias(const QString &text)
{
    // At least one underscore and number must follow, so a bare "206" is refused.
    static const QRegularExpression alias(QStringLiteral("^[A-Za-z0-9]+(_[0-9]+)+$"));
    return alias.match(text).hasMatch();
}

} // namespace

namespace StationOverrides {

std::optional<QHash<QString, TerminalOverride>> parse(QByteArrayView csv, QString *error)
{
    const QStringList lines = QString::fromUtf8(csv).split(u'\n');
    std::optional<QStringList> header;
    QHash<QString, TerminalOverride> overrides;
    // n counts from 0 and includes blank lines, so the number told is the one an editor shows.
    const auto fail = [error](qsizetype line, const QString &why) {
        *error = QStringLiteral("overrides line %1: %2").arg(line + 1).arg(why);
        return std::nullopt;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<QStringList> cells = cellsOf(line);
        if (!cells)
            return fail(n, QStringLiteral("a quote is not closed"));
        if (!header) {
            // Only this name ignores case: "IMEI" passes, while "Password" is refused below.
            if (cells->first().toLower() != ImeiColumn)
                return fail(n, QStringLiteral("the first column must be \"imei\""));
            for (qsizetype i = 1; i < cells->size(); ++i) {
                const QString &name = cells->at(i);
                if (name != PasswordColumn && !isAlias(name))
                    return fail(n, QStringLiteral("column \"%1\" is neither \"password\" nor a "
                                                  "setting alias")
                                       .arg(name));
                // indexOf finds the first place of a name, so a smaller index than i means a
                // repeat.
                if (cells->indexOf(name) != i)
                    return fail(n, QStringLiteral("column \"%1\" appears twice").arg(name));
            }
            header = cells;
            continue;
        }
        // Equal sizes keep header->at(i) in range below.
        if (cells->size() != header->size())
            return fail(n, QStringLiteral("%1 cells where the header has %2")
                               .arg(cells->size())
                               .arg(header->size()));
        const QString imei = cells->first();
        if (!isImei(imei))
            return fail(n, QStringLiteral("\"%1\" is no IMEI (15 digits)").arg(imei));
        if (overrides.contains(imei))
            return fail(n, QStringLiteral("IMEI %1 is listed twice").arg(imei));
        TerminalOverride terminal;
        for (qsizetype i = 1; i < cells->size(); ++i) {
            const QString &value = cells->at(i);
            if (value.isEmpty())
                continue;
            if (header->at(i) != PasswordColumn)
                terminal.values.append({header->at(i), value});
            else if (value.size() != PasswordLength)
                return fail(n, QStringLiteral("a password has %1 characters").arg(PasswordLength));
            else
                terminal.password = value;
        }
        // A row of empty cells is stored too, so a second row for its IMEI is still caught.
        overrides.insert(imei, terminal);
    }
    if (!header) {
        *error = QStringLiteral("overrides: no header row");
        return std::nullopt;
    }
    return overrides;
}

} // namespace StationOverrides
