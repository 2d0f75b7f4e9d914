/*
 * Runs a modal file dialog over one of two tables of file kinds and returns the chosen path, or an
 * empty string on cancel. Each asking function picks a table and passes its kind's enum value as
 * the row index, so the tables must keep the order of the enumerations in the header. The rows
 * become translated filter texts, and the position of a text in that list leads back to its row
 * and suffix.
 */
#include "ui/FileDialogs.h"

#include "i18n/Dictionary.h"

#include <QDir>
#include <QFileDialog>

namespace FileDialogs {

namespace {

struct Filter
{
    const char16_t *key; // of the kind's name
    const char *patterns;
    QString suffix;
};

// Indexed by SaveKind: Image is 5, which is the png row. A kind added to the enumeration needs its
// row at the same position.
const QList<Filter> SaveFilters = {{u"FilterLog", "*.log", QStringLiteral("log")},
                                   {u"FilterDump", "*.dump", QStringLiteral("dump")},
                                   {u"FilterConfiguration", "*.cfg", QStringLiteral("cfg")},
                                   {u"FilterReadable", "*.json", QStringLiteral("json")},
                                   {u"FilterTable", "*.csv", QStringLiteral("csv")},
                                   {u"FilterImage", "*.png", QStringLiteral("png")},
                                   {u"FilterSamples", "*.csv", QStringLiteral("csv")},
                                   {u"FilterHistory", "*.json", QStringLiteral("json")}};
// Indexed by OpenKind. The empty suffix of the last row means that no extension is added to a
// typed name.
const QList<Filter> OpenFilters = {{u"FilterConfiguration", "*.cfg", QStringLiteral("cfg")},
                                   {u"FilterFirmware", "*.fwr *.dfw", QStringLiteral("fwr")},
                                   {u"FilterOther", "*", QString()}};

QStringList names(const QList<Filter> &filters, int language)
{
    QStringList result;
    for (const Filter &filter : filters)
        result.append(QStringLiteral("%1 (%2)").arg(
            translate(language, QString::fromUtf16(filter.key)), QLatin1String(filter.patterns)));
    return result;
}

QString ask(QFileDialog &dialog, const QList<Filter> &filters, int chosen, int language)
{
    const QStringList shown = names(filters, language);
    dialog.setNameFilters(shown);
    dialog.selectNameFilter(shown[chosen]);
    // Set here for the starting kind, since filterSelected reports only what the user picks later.
    dialog.setDefaultSuffix(filters[chosen].suffix);
    // The suffix follows the kind the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, shown](const QString &name) {
                         // Two save rows share *.csv and two share *.json, so the translated name
                         // is what tells their texts apart.
                         if (const qsizetype i = shown.indexOf(name); i >= 0)
                             dialog.setDefaultSuffix(filters[i].suffix);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QStringList saveFilters(int language)
{
    return names(SaveFilters, language);
}

QStringList openFilters(int language)
{
    return names(OpenFilters, language);
}

QString askSave(QWidget *parent, SaveKind kind, const QString &proposedName, int language)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QDir::current());
    dialog.selectFile(proposedName);
    return ask(dialog, SaveFilters, int(kind), language);
}

QString askOpen(QWidget *parent, OpenKind kind, int language)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::current());
    return ask(dialog, OpenFilters, int(kind), language);
}

} // namespace FileDialogs
