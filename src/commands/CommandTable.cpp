#include "commands/CommandTable.h"

#include "core/MyTypes.h"
#include "i18n/Dictionary.h"

namespace {

// A request of the BLE sensor hub: its bytes and their check byte.
QByteArray hubFrame(const char *hex)
{
    return AppendCrc8(QByteArray::fromHex(hex));
}

const QString Separator = QStringLiteral("-");

} // namespace

TCommandTable::TCommandTable()
{
    New(Separator, 0, 255, {});
    New(QStringLiteral("act_Reboot"), 1, 1, "restart\r\n");
    New(QStringLiteral("act_Reboot"), 5, 249, ">D 1\r\n");
    New(QStringLiteral("act_Reboot"), 250, 250, hubFrame("3110B70001"));
    New(Separator, 0, 255, {});
    New(QStringLiteral("act_UpdateSoftLocal"), 1, 1, "upgrade extflash\r\n");
    // The terminal asks for the firmware piece by piece after ">D 3;0": the upload serves it,
    // and sends that string itself once a file is chosen.
    New(QStringLiteral("act_UpdateSoftLocal"), 5, 12, ">D 3;0\r\n", 1);
    New(QStringLiteral("act_UpdateSoftLocal"), 17, 222, ">D 3;0\r\n", 1);
    New(QStringLiteral("act_UpdateSoftLocal"), 224, 226, ">D 3;0\r\n", 1);
    New(QStringLiteral("act_UpdateSoftWEB"), 1, 1, "webconf getfw\r\n");
    New(QStringLiteral("act_UpdateSoftWEB"), 5, 249, ">D 2;0\r\n");
    New(QStringLiteral("act_UpdateSettingsWEB"), 1, 1, "webconf getconf\r\n");
    New(QStringLiteral("act_UpdateSettingsWEB"), 5, 249, ">D 0;0\r\n");
    New(Separator, 0, 255, {});
    New(QStringLiteral("act_EraseExternalMemory"), 1, 1, "storage clear\r\n");
    New(QStringLiteral("act_EraseExternalMemory"), 5, 249, ">D 8;0\r\n");
    New(QStringLiteral("MemoryReadAll"), 5, 12, {}, 3);
    New(QStringLiteral("MemoryReadAll"), 17, 222, {}, 3);
    New(QStringLiteral("MemoryReadAll"), 224, 226, {}, 3);
    New(QStringLiteral("MemoryRead"), 5, 12, {}, 2);
    New(QStringLiteral("MemoryRead"), 17, 222, {}, 2);
    New(QStringLiteral("MemoryRead"), 224, 226, {}, 2);
    New(Separator, 0, 255, {});
    const QString sendPacket =
        QStringLiteral("Послать пакет с координатами|Send packet with coordinates");
    New(sendPacket, 1, 1, "sendpacket\r\n");
    New(sendPacket, 5, 249, ">D 4;1\r\n");
    New(QStringLiteral("SettingsGet"), 1, 1, "settings get\r\n", 0, false);
    New(QStringLiteral("SettingsGet"), 5, 249, ">D 15;0\r\n", 0, false);
    New(QStringLiteral("SettingsGet"), 250, 250, hubFrame("3110B1"), 0, false);
    New(QStringLiteral("Получить информацию о мастере|Get info about master"), 250, 250,
        hubFrame("3110B0"));
    New(QStringLiteral("Получить список датчиков|Get sensor list"), 250, 250, hubFrame("3110B1"));
    New(QStringLiteral("FindSensors250"), 250, 250, hubFrame("3110B8"));
}

void TCommandTable::New(const QString &ident, qint32 deviceMin, qint32 deviceMax,
                        const QByteArray &send, qint32 operation, bool show)
{
    TCommand row;
    if (ident == Separator) {
        row.NameRU = row.NameEN = Separator;
    } else if (const qsizetype bar = ident.indexOf(u'|'); bar >= 0) {
        row.NameRU = ident.left(bar);
        row.NameEN = ident.mid(bar + 1);
    } else {
        row.Ident = ident;
        row.NameRU = Translate(0, ident);
        row.NameEN = Translate(1, ident);
    }
    row.Show = show;
    row.DeviceMin = deviceMin;
    row.DeviceMax = deviceMax;
    row.Send = send;
    row.Operation = operation;
    m_rows.append(row);
}

int TCommandTable::DeviceNumber(const QString &deviceVer)
{
    bool ok = false;
    const int number = deviceVer.toInt(&ok);
    return ok ? number : -1;
}

QString TCommandTable::DisplayName(int index, int language) const
{
    const TCommand &row = m_rows[index];
    const QString &name = language == 1 ? row.NameEN : row.NameRU;
    return name.isEmpty() ? Translate(language, row.Ident) : name;
}

int TCommandTable::Find(const QString &ident, int deviceNumber) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].Ident == ident && m_rows[i].AppliesTo(deviceNumber))
            return int(i);
    }
    return -1;
}
