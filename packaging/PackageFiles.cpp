// Makes the files the package installs beside the program, from what the program itself has:
//   package-files udev-rules OUTPUT             the udev rule for the supported terminals' ports
//   package-files icon SVG SIZE OUTPUT          the application icon as a PNG of one size
//   package-files man-include TEMPLATE README OUTPUT
//                                               a help2man include file, where a line
//                                               "@README heading@" stands for that section of
//                                               the README
#include "link/PortDiscovery.h"
#include "ManText.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// What went wrong, for the message; nothing on success.
using Failure = std::optional<QString>;

Failure writeFile(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

// One rule for the tty of an identity. Values are compared with sysfs, which writes hex in
// lower case. All ATTRS keys of a rule must match on one device, so the interface number, an
// attribute of the interface rather than of the USB device, is taken from the tty's
// ID_USB_INTERFACE_NUM (set by usb_id in 60-serial.rules). The ModemManager flag goes on the
// tty alone: ModemManager reads it from the port as well as from the device, and on the device
// it would also silence the other interfaces of a composite device, which may be a real modem.
QString ruleFor(const UsbIdentity &id)
{
    const auto match = [](const QString &key, const QString &value) {
        return QStringLiteral("%1==\"%2\"").arg(key, value.toLower());
    };
    QStringList keys = {match(QStringLiteral("SUBSYSTEM"), QStringLiteral("tty")),
                        match(QStringLiteral("ATTRS{idVendor}"), id.vendorId),
                        match(QStringLiteral("ATTRS{idProduct}"), id.productId)};
    if (!id.revision.isEmpty())
        keys << match(QStringLiteral("ATTRS{bcdDevice}"), id.revision);
    if (!id.interfaceNumber.isEmpty())
        keys << match(QStringLiteral("ENV{ID_USB_INTERFACE_NUM}"), id.interfaceNumber);
    keys << QStringLiteral("TAG+=\"uaccess\"") << QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    return keys.join(QStringLiteral(", "));
}

Failure writeUdevRules(const QString &output)
{
    QString rules = QStringLiteral(
        "# Quorvel Configurator: the serial ports of the supported telematics terminals.\n"
        "# The user at the seat gets the port (uaccess, applied by 73-seat-late.rules, hence "
        "70-),\n"
        "# and ModemManager does not probe it with AT commands, which a terminal takes as "
        "garbage.\n"
        "# Made from the program's table of USB identities; do not edit.\n");
    for (const UsbIdentity &id : supportedUsbIdentities())
        rules += ruleFor(id) + u'\n';
    return writeFile(output, rules.toUtf8());
}

// With the renderer the program draws its icons with.
Failure writeIcon(const QString &svgPath, const QString &sizeText, const QString &output)
{
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size <= 0)
        return QStringLiteral("not an icon size: %1").arg(sizeText);
    QSvgRenderer svg(svgPath);
    if (!svg.isValid())
        return QStringLiteral("cannot read the SVG image %1").arg(svgPath);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(output, "PNG"))
        return QStringLiteral("cannot write %1").arg(output);
    return std::nullopt;
}

Failure writeManInclude(const QString &templatePath, const QString &readmePath,
                        const QString &output)
{
    QFile templateFile(templatePath);
    QFile readmeFile(readmePath);
    for (QFile *file : {&templateFile, &readmeFile}) {
        if (!file->open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("cannot read %1").arg(file->fileName());
    }
    const QString readme = QString::fromUtf8(readmeFile.readAll());
    static const QRegularExpression placeholder(QStringLiteral("^@README (.+)@$"));
    QStringList lines = QString::fromUtf8(templateFile.readAll()).split(u'\n');
    for (QString &line : lines) {
        const QRegularExpressionMatch match = placeholder.match(line);
        if (!match.hasMatch())
            continue;
        const std::optional<QString> section = markdownSection(readme, match.captured(1));
        if (!section)
            return QStringLiteral("%1 names \"%2\", a section the README does not have")
                .arg(templatePath, match.captured(1));
        line = markdownToRoff(*section).trimmed();
    }
    return writeFile(output, lines.join(u'\n').toUtf8());
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString command = args.value(0);
    Failure failure;
    if (command == u"udev-rules" && args.size() == 2)
        failure = writeUdevRules(args[1]);
    else if (command == u"icon" && args.size() == 4)
        failure = writeIcon(args[1], args[2], args[3]);
    else if (command == u"man-include" && args.size() == 4)
        failure = writeManInclude(args[1], args[2], args[3]);
    else
        failure = QStringLiteral("usage: package-files udev-rules OUTPUT | icon SVG SIZE OUTPUT | "
                                 "man-include TEMPLATE README OUTPUT");
    if (failure)
        std::fprintf(stderr, "package-files: %s\n", qPrintable(*failure));
    return failure ? 1 : 0;
}
