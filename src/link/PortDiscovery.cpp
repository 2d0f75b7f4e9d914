#include "link/PortDiscovery.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <libudev.h>

PortDescriptor describeUsbTty(const UsbTtyProperties &usb)
{
    QString id = QStringLiteral("USB\\VID_%1&PID_%2&REV_%3")
                     .arg(usb.vendorId.toUpper(), usb.productId.toUpper(), usb.revision.toUpper());
    if (usb.interfaceCount > 1 && !usb.interfaceNumber.isEmpty())
        id += QStringLiteral("&MI_") + usb.interfaceNumber.toUpper();
    const QString product = usb.product.isEmpty() ? QStringLiteral("USB serial") : usb.product;
    return {id, product + QStringLiteral(" (") + usb.devNode + u')'};
}

QString UsbIdentity::hardwareIdPart() const
{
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
        return name.startsWith(u"COM") && name.mid(3).toInt(&ok) >= 1 && ok ? name : QString();
    }
    // Elsewhere the bracket holds the device node.
    const qsizetype open = name.lastIndexOf(QStringLiteral("(/"));
    const qsizetype close = name.lastIndexOf(u')');
    if (open < 0 || close < open)
        return QString();
    return name.mid(open + 1, close - open - 1);
}

namespace {

QString attribute(udev_device *device, const char *name)
{
    const char *value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

} // namespace

QList<PortDescriptor> UdevPortEnumerator::enumerate()
{
    QList<PortDescriptor> ports;
    udev *context = udev_new();
    if (!context)
        return ports;
    udev_enumerate *enumeration = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumeration, "tty");
    udev_enumerate_scan_devices(enumeration);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration))
    {
        udev_device *tty = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!tty)
            continue;
        udev_device *usbDevice =
            udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
        const char *node = udev_device_get_devnode(tty);
        if (usbDevice && node) {
            udev_device *usbInterface =
                udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface");
            UsbTtyProperties usb;
            usb.devNode = QString::fromUtf8(node);
            usb.vendorId = attribute(usbDevice, "idVendor");
            usb.productId = attribute(usbDevice, "idProduct");
            usb.revision = attribute(usbDevice, "bcdDevice");
            usb.interfaceNumber = attribute(usbInterface, "bInterfaceNumber");
            usb.interfaceCount = attribute(usbDevice, "bNumInterfaces").toInt();
            usb.product = attribute(usbDevice, "product");
            ports.append(describeUsbTty(usb));
        }
        udev_device_unref(tty);
    }
    udev_enumerate_unref(enumeration);
    udev_unref(context);
    return ports;
}

ManualPortEnumerator::ManualPortEnumerator(const QStringList &specs)
{
    for (const QString &spec : specs) {
        const qsizetype equals = spec.indexOf(u'=');
        const QString path = equals < 0 ? spec : spec.left(equals);
        const QString id =
            equals < 0 ? QStringLiteral("USB\\VID_0483&PID_5740&REV_0200") : spec.mid(equals + 1);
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
    for (const auto &source : m_sources)
        all += source->enumerate();
    return all;
}

struct UdevMonitor::Private
{
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
};

UdevMonitor::UdevMonitor(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->context = udev_new();
    if (!d->context)
        return;
    d->monitor = udev_monitor_new_from_netlink(d->context, "udev");
    if (!d->monitor)
        return;
    udev_monitor_filter_add_match_subsystem_devtype(d->monitor, "tty", nullptr);
    if (udev_monitor_enable_receiving(d->monitor) < 0)
        return;
    auto *notifier =
        new QSocketNotifier(udev_monitor_get_fd(d->monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        bool changed = false;
        while (udev_device *device = udev_monitor_receive_device(d->monitor)) {
            changed = true;
            udev_device_unref(device);
        }
        if (changed)
            Q_EMIT devicesChanged();
    });
}

UdevMonitor::~UdevMonitor()
{
    if (d->monitor)
        udev_monitor_unref(d->monitor);
    if (d->context)
        udev_unref(d->context);
}
