#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One service command: for which device types it applies, whether the menu shows it, and what
// it does (queue `Send`, or start a long operation of the device).
struct Command
{
    QString ident; // translation key of its name; empty for separators and literal names
    QString nameEn;
    QString nameRu;
    bool confirmation = false; // it cannot be undone: the menu asks before it runs
    bool show = true;
    qint32 deviceMin = 0;
    qint32 deviceMax = 0;
    QByteArray send;
    qint32 operation = 0; // 0: queue Send; 2, 3: memory download; 1: firmware upload

    bool isSeparator() const { return nameEn == u"-"; }
    bool appliesTo(int deviceNumber) const
    {
        return deviceMin <= deviceNumber && deviceNumber <= deviceMax;
    }
};

// The fixed table of service commands, in menu order.
class CommandTable
{
public:
    CommandTable();

    const QList<Command> &rows() const { return m_rows; }
    // A device type as a number, -1 when it is none (no row applies then).
    static int deviceNumber(const QString &deviceVer);
    // The caption of row `index` in `language`.
    QString displayName(int index, int language) const;
    // The first row named `ident` (letter case counts) that applies to the device, or -1.
    int find(const QString &ident, int deviceNumber) const;

private:
    // How a row takes part in the menu: shown or not, and asked about first or not.
    enum RowFlag
    {
        Shown = 1,
        Hidden = 0,
        Confirmed = 2,
    };
    void add(const QString &ident, qint32 deviceMin, qint32 deviceMax, const QByteArray &send,
             qint32 operation = 0, int flags = Shown);

    QList<Command> m_rows;
};
