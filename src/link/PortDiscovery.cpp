/*
 * Describes serial devices as a hardware ID and a friendly name, recognises supported ones and
 * finds the port to open. The two strings are the only link between these steps: describeUsbTty
 * and ManualPortEnumerator write them, isSupportedHardwareId searches the first and
 * portNameFromFriendlyName parses the second. A change to either format must therefore be made on
 * both sides.
 */
#include "link/PortDiscovery.h"

#include <QFileInfo>

#include <algorithm>

PortDescriptor describeUsbTty(const UsbTtyProperties &usb)
{
    // Upper case matters, because the identities are compared case-sensitively.
    QString id = QStringLiteral("USB\\VID_%1&PID_%2&REV_%3")
                     .arg(usb.vendorId.toUpper(), usb.productId.toUpper(), usb.revision.toUpper());
    // A device with a single interface gets no "&MI_" part even when its number is known.
    if (usb.interfaceCount > 1 && !usb.interfaceNumber.isEmpty())
        id += QStringLiteral("&MI_") + usb.interfaceNumber.toUpper();
    const QString product = usb.product.isEmpty() ? QStringLiteral("USB serial") : usb.product;
    return {id, product + QStringLiteral(" (") + usb.devNode + u')'};
}

QString UsbIdentity::hardwareIdPart() const
{
    // The result is searched for as one unbroken substring, so its parts keep the order
    // describeUsbTty writes.
    QString part = QStringLiteral("VID_") + vendorId + QStringLiteral("&PID_") + productId;
    if (!revision.isEmpty())
        part += QStringLiteral("&REV_") + revision;
    if (!interfaceNumber.isEmpty())
        part += QStringLiteral("&MI_") + interfaceNumber;
    return part;
}

const QList<UsbIdentity> &supportedUsbIdentities()
{
    static const QList<UsbIdentity> identities = {
        {QStringLiteral("0483"), QStringLiteral("5740"), {}, {}, true},
        {QStringLiteral("2E3C"), QStringLiteral("5740")},
        {QStringLiteral("303A"), QStringLiteral("1001")},
        {QStringLiteral("0E8D"), QStringLiteral("0003")},
        {QStringLiteral("1E0E"), QStringLiteral("9011"), QStringLiteral("0100"),
         QStringLiteral("04")},
        {QStringLiteral("0483"), QStringLiteral("5742")},
        {QStringLiteral("1CBE"), QStringLiteral("0009")},
    };
    return identities;
}

bool isSupportedHardwareId(const QString &hardwareId)
{
    return std::ranges::any_of(supportedUsbIdentities(), [&hardwareId](const UsbIdentity &id) {
        return hardwareId.contains(id.hardwareIdPart()) &&
               (!id.usbBusOnly || hardwareId.startsWith(u"USB"));
    });
}

QString portNameFromFriendlyName(const QString &friendlyName)
{
    QString name = friendlyName;
    if (name.contains(u"(COM")) {
        name.remove(0, name.indexOf(u'(') + 1);
        if (const qsizetype close = name.indexOf(u')'); close >= 0)
            name.truncate(close);
        bool ok = false;
        // Accepts "COM12" but turns "COM0" and "COMx" into an empty name.
        return name.startsWith(u"COM") && name.mid(3).toInt(&ok) >= 1 && ok ? name : QString();
    }
    // Elsewhere the bracket holds the device node.
    const qsizetype open = name.lastIndexOf(QStringLiteral("(/"));
    const qsizetype close = name.lastIndexOf(u')');
    // Both searches run from the end, so brackets in the product name before the port do no harm.
    if (open < 0 || close < open)
        return QString();
    // Drops both brackets: in "T (/dev/x)" open is 2 and close is 9, giving the 6 characters
    // "/dev/x".
    return name.mid(open + 1, close - open - 1);
}

ManualPortEnumerator::ManualPortEnumerator(const QStringList &specs)
{
    for (const QString &spec : specs) {
        // Only the first "=" splits, so the ID may contain more of them but the path none.
        const qsizetype equals = spec.indexOf(u'=');
        const QString path = equals < 0 ? spec : spec.left(equals);
        // A bare path gets an ID that isSupportedHardwareId accepts.
        const QString id =
            equals < 0 ? QStringLiteral("USB\\VID_0483&PID_5740&REV_0200") : spec.mid(equals + 1);
        // Both lists grow together: enumerate() pairs them by index.
        m_paths.append(path);
        m_ports.append({id, path + QStringLiteral(" (") + path + u')'});
    }
}

QList<PortDescriptor> ManualPortEnumerator::enumerate()
{
    QList<PortDescriptor> present;
    for (qsizetype i = 0; i < m_ports.size(); ++i) {
        if (QFileInfo::exists(m_paths[i]))
            present.append(m_ports[i]);
    }
    return present;
}

QList<PortDescriptor> CombinedPortEnumerator::enumerate()
{
    QList<PortDescriptor> all;
    // Duplicates stay: a port both scanned and given by hand is listed twice, the scanned one
    // first when built by createPortEnumerator.
    for (const auto &source : m_sources)
        all += source->enumerate();
    return all;
}

std::unique_ptr<PortEnumerator> createPortEnumerator(const QStringList &manualPorts, bool scan)
{
    auto combined = std::make_unique<CombinedPortEnumerator>();
    if (scan)
        combined->add(createSystemPortEnumerator());
    combined->add(std::make_unique<ManualPortEnumerator>(manualPorts));
    return combined;
}
