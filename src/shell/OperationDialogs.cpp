/*
 * Puts the questions about unwritten settings, firmware uploads and file choices to the user, and
 * passes progress on to the status strip. The functions in Questions build their message boxes
 * from a language number and keep no state, so they can be called without an OperationDialogs. The
 * class adapts them and FileDialogs to the operations: it supplies the window as parent and reads
 * the language from the context at each call.
 */
#include "shell/OperationDialogs.h"

#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "shell/DeviceTile.h"
#include "shell/StatusStrip.h"
#include "ui/FileDialogs.h"

#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

// A device without a name goes by its port, and empty details are left out together with their
// brackets: "Truck 5 (IMEI 123, model)", "Truck 5 (IMEI 123)" or just "Truck 5".
QString Questions::terminalLabel(const Device &device)
{
    QStringList details;
    if (!device.imei().isEmpty())
        details.append(QStringLiteral("IMEI ") + device.imei());
    if (!device.type().isEmpty())
        details.append(DeviceTile::modelLabel(device.type()));
    const QString name = device.name().isEmpty() ? device.portName() : device.name();
    return details.isEmpty()
               ? name
               : name + QStringLiteral(" (") + details.join(QStringLiteral(", ")) + u')';
}

bool Questions::confirm(QWidget *parent, int language, const QString &question, const QString &act)
{
    QMessageBox box(QMessageBox::Warning, translate(language, QStringLiteral("ConfirmTitle")),
                    question, QMessageBox::NoButton, parent);
    // The question can hold device and file names; as plain text, a name that looks like markup is
    // shown as typed.
    box.setTextFormat(Qt::PlainText);
    const QAbstractButton *go = box.addButton(act, QMessageBox::AcceptRole);
    box.setDefaultButton(
        box.addButton(translate(language, QStringLiteral("Cancel")), QMessageBox::RejectRole));
    box.exec();
    // Comparing the button itself means that Cancel, Escape or closing the box all count as a no.
    return box.clickedButton() == go;
}

Questions::Unwritten Questions::askAboutUnwritten(QWidget *parent, int language,
                                                  const Device &device, int count)
{
    const auto translated = [language](const char *key) {
        return translate(language, QString::fromLatin1(key));
    };
    QMessageBox box(QMessageBox::Warning, translated("UnwrittenTitle"),
                    translated("UnwrittenQuestion").arg(terminalLabel(device)).arg(count),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    const QAbstractButton *save =
        box.addButton(translated("UnwrittenSave"), QMessageBox::AcceptRole);
    const QAbstractButton *discard =
        box.addButton(translated("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton(translated("Cancel"), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() == save)
        return Unwritten::Save;
    // Whatever is neither Save nor Discard, closing the box included, ends as Cancel, so settings
    // are dropped only on an explicit click.
    return box.clickedButton() == discard ? Unwritten::Discard : Unwritten::Cancel;
}

// The context, window and status strip are kept by reference and must outlive this object.
// currentDevice must hold a callable; it is called anew for each firmware question, since the
// device can change.
OperationDialogs::OperationDialogs(WindowContext &context, QWidget &window, StatusStrip &status,
                                   std::function<Device *()> currentDevice)
    : m_context(context)
    , m_window(window)
    , m_status(status)
    , m_currentDevice(std::move(currentDevice))
{
}

void OperationDialogs::showProgress(qint64 position, qint64 count)
{
    m_status.showProgress(position, count);
}

void OperationDialogs::showProgressText(const QString &text)
{
    m_status.showProgressText(text);
}

QString OperationDialogs::chooseDumpFile(const QString &proposedName)
{
    return FileDialogs::askSave(&m_window, FileDialogs::SaveKind::Dump, proposedName,
                                m_context.language());
}

QString OperationDialogs::chooseFirmwareFile()
{
    return FileDialogs::askOpen(&m_window, FileDialogs::OpenKind::Firmware, m_context.language());
}

bool OperationDialogs::confirmFirmware(const QString &path, qint64 size)
{
    const Device *device = m_currentDevice();
    const int language = m_context.language();
    // With no current device the answer is no, without a question. The arg call with several
    // strings fills the places in one pass, so a "%1" inside a file name stays as it is.
    return device &&
           Questions::confirm(&m_window, language,
                              translate(language, QStringLiteral("ConfirmFirmware"))
                                  .arg(Questions::terminalLabel(*device),
                                       QFileInfo(path).fileName(), QLocale().toString(size)),
                              translate(language, QStringLiteral("ConfirmUpload")));
}
