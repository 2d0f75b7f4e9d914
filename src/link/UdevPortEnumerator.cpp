// Port discovery on Linux: udev lists the ttys with their USB properties and announces them
// coming and going.
#include "link/UdevPortEnumerator.h"

#include <QSocketNotifier>

#include <libudev.h>

std::unique_ptr<PortEnumerator> createSystemPortEnumerator()
{
    return std::make_unique<UdevPortEnumerator>();
}

DeviceMonitor *createDeviceMonitor(QObject *parent)
{
    return new UdevMonitor(parent);
}

namespace {

// A null device or a missing attribute gives an empty string, so callers need no check of their
// own. The value belongs to the device and is copied here, before the device is released.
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
        // Parent devices are borrowed from the tty: they need no unref and are gone once the tty
        // is released, so everything is read before that.
        udev_device *usbDevice =
            udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
        const char *node = udev_device_get_devnode(tty);
        // Ttys without a USB ancestor, such as virtual consoles, are passed over but still reach
        // the unref below.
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

struct UdevMonitor::Private
{
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
};

UdevMonitor::UdevMonitor(QObject *parent)
    : DeviceMonitor(parent)
    , d(std::make_unique<Private>())
{
    d->context = udev_new();
    if (!d->context)
        return;
    // The "udev" source announces a device after udev has run its rules, when its node is ready to
    // open; the "kernel" source would be too early.
    d->monitor = udev_monitor_new_from_netlink(d->context, "udev");
    if (!d->monitor)
        return;
    // The filter goes in before receiving starts, so events of other subsystems do not wake the
    // program.
    udev_monitor_filter_add_match_subsystem_devtype(d->monitor, "tty", nullptr);
    if (udev_monitor_enable_receiving(d->monitor) < 0)
        return;
    auto *notifier =
        new QSocketNotifier(udev_monitor_get_fd(d->monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        bool changed = false;
        // Emptying the queue first makes several ttys that arrive together count as one change,
        // with one rescan instead of one each.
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
    // Either pointer is null when the constructor gave up early. The monitor goes first, as it was
    // made from the context.
    if (d->monitor)
        udev_monitor_unref(d->monitor);
    if (d->context)
        udev_unref(d->context);
}
