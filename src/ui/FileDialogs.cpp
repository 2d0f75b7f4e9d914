#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace FileDialogs {

namespace {

struct Filter
{
    QString Name;
    QString Suffix;
};

const QList<Filter> SaveFilters = {
    {QStringLiteral("Log files (*.log)"), QStringLiteral("log")},
    {QStringLiteral("Memory dump files (*.dump)"), QStringLiteral("dump")},
    {QStringLiteral("Configuration files (*.cfg)"), QStringLiteral("cfg")}};
const QList<Filter> OpenFilters = {
    {QStringLiteral("Configuration files (*.cfg)"), QStringLiteral("cfg")},
    {QStringLiteral("Firmware files (*.fwr *.dfw)"), QStringLiteral("fwr")},
    {QStringLiteral("Other files (*)"), QString()}};

QString ask(QFileDialog &dialog, const QList<Filter> &filters, int chosen)
{
    QStringList names;
    for (const Filter &filter : filters)
        names.append(filter.Name);
    dialog.setNameFilters(names);
    dialog.selectNameFilter(filters[chosen].Name);
    dialog.setDefaultSuffix(filters[chosen].Suffix);
    // The suffix follows the kind the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters](const QString &name) {
                         for (const Filter &filter : filters) {
                             if (filter.Name == name)
                                 dialog.setDefaultSuffix(filter.Suffix);
                         }
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString AskSave(QWidget *parent, SaveKind kind, const QString &proposedName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QDir::current());
    dialog.selectFile(proposedName);
    return ask(dialog, SaveFilters, int(kind));
}

QString AskOpen(QWidget *parent, OpenKind kind)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::current());
    return ask(dialog, OpenFilters, int(kind));
}

} // namespace FileDialogs
