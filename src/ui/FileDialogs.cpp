#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace FileDialogs {

namespace {

struct Filter
{
    QString name;
    QString suffix;
};

const QList<Filter> SaveFilters = {
    {QStringLiteral("Log files (*.log)"), QStringLiteral("log")},
    {QStringLiteral("Memory dump files (*.dump)"), QStringLiteral("dump")},
    {QStringLiteral("Configuration files (*.cfg)"), QStringLiteral("cfg")},
    {QStringLiteral("Readable settings (*.json)"), QStringLiteral("json")},
    {QStringLiteral("Settings table (*.csv)"), QStringLiteral("csv")},
    {QStringLiteral("PNG images (*.png)"), QStringLiteral("png")},
    {QStringLiteral("Plot samples (*.csv)"), QStringLiteral("csv")},
    {QStringLiteral("Journal history (*.json)"), QStringLiteral("json")}};
const QList<Filter> OpenFilters = {
    {QStringLiteral("Configuration files (*.cfg)"), QStringLiteral("cfg")},
    {QStringLiteral("Firmware files (*.fwr *.dfw)"), QStringLiteral("fwr")},
    {QStringLiteral("Other files (*)"), QString()}};

QString ask(QFileDialog &dialog, const QList<Filter> &filters, int chosen)
{
    QStringList names;
    for (const Filter &filter : filters)
        names.append(filter.name);
    dialog.setNameFilters(names);
    dialog.selectNameFilter(filters[chosen].name);
    dialog.setDefaultSuffix(filters[chosen].suffix);
    // The suffix follows the kind the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters](const QString &name) {
                         for (const Filter &filter : filters) {
                             if (filter.name == name)
                                 dialog.setDefaultSuffix(filter.suffix);
                         }
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askSave(QWidget *parent, SaveKind kind, const QString &proposedName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QDir::current());
    dialog.selectFile(proposedName);
    return ask(dialog, SaveFilters, int(kind));
}

QString askOpen(QWidget *parent, OpenKind kind)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::current());
    return ask(dialog, OpenFilters, int(kind));
}

} // namespace FileDialogs
