#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One service command: for which device types it applies, whether the menu shows it, and what
// it does (queue `Send`, or start a long operation of the device).
struct TCommand
{
    QString Ident; // translation key of its name; empty for separators and literal names
    QString NameEN;
    QString NameRU;
    bool Confirmation = false;
    bool Show = true;
    qint32 DeviceMin = 0;
    qint32 DeviceMax = 0;
    QByteArray Send;
    qint32 Operation = 0; // 0: queue Send; 2, 3: memory download; 1: firmware upload

    bool IsSeparator() const { return NameEN == u"-"; }
    bool AppliesTo(int deviceNumber) const
    {
        return DeviceMin <= deviceNumber && deviceNumber <= DeviceMax;
    }
};

// The fixed table of service commands, in menu order.
class TCommandTable
{
public:
    TCommandTable();

    const QList<TCommand> &Rows() const { return m_rows; }
    // A device type as a number, -1 when it is none (no row applies then).
    static int DeviceNumber(const QString &deviceVer);
    // The caption of row `index` in `language`.
    QString DisplayName(int index, int language) const;
    // The first row named `ident` (letter case counts) that applies to the device, or -1.
    int Find(const QString &ident, int deviceNumber) const;

private:
    void New(const QString &ident, qint32 deviceMin, qint32 deviceMax, const QByteArray &send,
             qint32 operation = 0, bool show = true);

    QList<TCommand> m_rows;
};
