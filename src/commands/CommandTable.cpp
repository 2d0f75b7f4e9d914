/*
 * Holds the service commands as a flat list whose order is the menu's order and whose indexes
 * serve the menu as handles. The constructor adds one row per command and device range, since the
 * same command is worded differently for device 1, for the types from 5 to 249 and for the hub,
 * 250. Callers turn a device type into a number with deviceNumber() and then pick rows by range,
 * or by name and range through find().
 */
#include "commands/CommandTable.h"

#include "core/Common.h"
#include "i18n/Dictionary.h"

namespace {

// A request of the BLE sensor hub: its bytes and their check byte.
QByteArray hubFrame(const char *hex)
{
    // The hex text is decoded first, so the check byte is computed over the raw bytes: "3110B1"
    // becomes three bytes and the check byte follows them.
    return appendCrc8(QByteArray::fromHex(hex));
}

const QString Separator = QStringLiteral("-");

} // namespace

CommandTable::CommandTable()
{
    // Separators span 0 to 255, wider than the commands. Device 3, for example, matches no command
    // row and gets separators alone.
    add(Separator, 0, 255, {});
    // What cannot be undone (a reboot, a firmware update, the erased track) is asked about first
    // when chosen from the menu; a firmware image is asked about once chosen.
    add(QStringLiteral("act_Reboot"), 1, 1, "restart\r\n", 0, Shown | Confirmed);
    add(QStringLiteral("act_Reboot"), 5, 249, ">D 1\r\n", 0, Shown | Confirmed);
    add(QStringLiteral("act_Reboot"), 250, 250, hubFrame("3110B70001"), 0, Shown | Confirmed);
    add(Separator, 0, 255, {});
    add(QStringLiteral("act_UpdateSoftLocal"), 1, 1, "upgrade extflash\r\n", 0, Shown | Confirmed);
    // The terminal asks for the firmware piece by piece after ">D 3;0": the upload serves it,
    // and sends that string itself once a file is chosen.
    add(QStringLiteral("act_UpdateSoftLocal"), 5, 12, ">D 3;0\r\n", 1);
    // The ranges for local firmware and memory reading leave gaps: type 223 falls between 222 and
    // 224, so it gets neither, yet still matches the 5 to 249 rows such as the web update.
    add(QStringLiteral("act_UpdateSoftLocal"), 17, 222, ">D 3;0\r\n", 1);
    add(QStringLiteral("act_UpdateSoftLocal"), 224, 226, ">D 3;0\r\n", 1);
    add(QStringLiteral("act_UpdateSoftWEB"), 1, 1, "webconf getfw\r\n");
    add(QStringLiteral("act_UpdateSoftWEB"), 5, 249, ">D 2;0\r\n");
    add(QStringLiteral("act_UpdateSettingsWEB"), 1, 1, "webconf getconf\r\n");
    add(QStringLiteral("act_UpdateSettingsWEB"), 5, 249, ">D 0;0\r\n");
    add(Separator, 0, 255, {});
    add(QStringLiteral("act_EraseExternalMemory"), 1, 1, "storage clear\r\n", 0, Shown | Confirmed);
    add(QStringLiteral("act_EraseExternalMemory"), 5, 249, ">D 8;0\r\n", 0, Shown | Confirmed);
    // These rows carry no bytes; the operation number alone tells the device what to start.
    add(QStringLiteral("MemoryReadAll"), 5, 12, {}, 3);
    add(QStringLiteral("MemoryReadAll"), 17, 222, {}, 3);
    add(QStringLiteral("MemoryReadAll"), 224, 226, {}, 3);
    add(QStringLiteral("MemoryRead"), 5, 12, {}, 2);
    add(QStringLiteral("MemoryRead"), 17, 222, {}, 2);
    add(QStringLiteral("MemoryRead"), 224, 226, {}, 2);
    add(Separator, 0, 255, {});
    // Both captions in one string, Russian before the bar and English after it. Such a row gets no
    // ident, so it cannot be looked up by its caption.
    const QString sendPacket =
        QStringLiteral("Послать пакет с координатами|Send packet with coordinates");
    add(sendPacket, 1, 1, "sendpacket\r\n");
    add(sendPacket, 5, 249, ">D 4;1\r\n");
    // Hidden from the menu but still found by name, which is how a caller can run it.
    add(QStringLiteral("SettingsGet"), 1, 1, "settings get\r\n", 0, Hidden);
    add(QStringLiteral("SettingsGet"), 5, 249, ">D 15;0\r\n", 0, Hidden);
    add(QStringLiteral("SettingsGet"), 250, 250, hubFrame("3110B1"), 0, Hidden);
    add(QStringLiteral("Получить информацию о мастере|Get info about master"), 250, 250,
        hubFrame("3110B0"));
    add(QStringLiteral("Получить список датчиков|Get sensor list"), 250, 250, hubFrame("3110B1"));
    add(QStringLiteral("FindSensors250"), 250, 250, hubFrame("3110B8"));
}

void CommandTable::add(const QString &ident, qint32 deviceMin, qint32 deviceMax,
                       const QByteArray &send, qint32 operation, int flags)
{
    Command row;
    if (ident == Separator) {
        // The ident stays empty and the name becomes the dash that isSeparator() tests for.
        row.nameRu = row.nameEn = Separator;
    } else if (const qsizetype bar = ident.indexOf(u'|'); bar >= 0) {
        row.nameRu = ident.left(bar);
        row.nameEn = ident.mid(bar + 1);
    } else {
        row.ident = ident;
        row.nameRu = translate(0, ident);
        row.nameEn = translate(1, ident);
    }
    // Hidden is zero, so a row is hidden simply by lacking the Shown bit; Shown | Confirmed is 3
    // and sets both fields.
    row.show = flags & Shown;
    row.confirmation = flags & Confirmed;
    row.deviceMin = deviceMin;
    row.deviceMax = deviceMax;
    row.send = send;
    row.operation = operation;
    m_rows.append(row);
}

int CommandTable::deviceNumber(const QString &deviceVer)
{
    bool ok = false;
    const int number = deviceVer.toInt(&ok);
    // -1 lies below the lowest deviceMin, 0, so a type that is not a number matches no row, not
    // even a separator.
    return ok ? number : -1;
}

QString CommandTable::displayName(int index, int language) const
{
    const Command &row = m_rows[index];
    // Any language other than 1 gets the Russian name.
    const QString &name = language == 1 ? row.nameEn : row.nameRu;
    return name.isEmpty() ? translate(language, row.ident) : name;
}

int CommandTable::find(const QString &ident, int deviceNumber) const
{
    // The first match wins, so order matters where ranges overlap. For "act_Reboot" and device
    // 250, the rows for 1 and for 5 to 249 are passed over and index 3 is returned.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].ident == ident && m_rows[i].appliesTo(deviceNumber))
            return int(i);
    }
    return -1;
}
