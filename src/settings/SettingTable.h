#pragma once

#include "core/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

// How a setting view is edited.
enum TSettingControl : qint32
{
    ControlNone = 0,
    ControlString = 1,
    ControlInteger = 2,
    ControlFlag = 3,
    ControlList = 4,
    ControlButton = 5,
};

// A line of a dictionary view: the number it stands for and the key of its text.
struct TSettingChoice
{
    qint32 Number = -1;
    QString Key;
};

// One setting view of the loaded description: where a setting number, its wire encoding and
// its editor meet.
struct TSetting
{
    QString Alias;
    QString Default;
    qint32 Control = ControlNone;
    qint32 Number = -1;
    quint16 VarType = 0;
    qint64 Min = 0;
    qint64 Max = 0;
    qint32 Bit = -1;
    QString TextBefore;
    QString TextAfter;
    // The view names its setting: an editor can be built.
    bool Complete = false;
    // What the editor accepts: a number's range, a text's length (Empty: no limit).
    Variant EditMin;
    Variant EditMax;
    QList<TSettingChoice> Choices;

    // The row of a view of the description, filled as far as the view allows.
    static TSetting FromView(const QString &alias, const QJsonObject &view);
    // A flag view names one bit of an unsigned setting.
    bool IsFlagBit() const;
    // An editor holds a value of the setting (a command button holds none).
    bool HoldsValue() const;
};

// What composing the settings image needs of a row's editor.
struct TEditorState
{
    Variant Value;
    bool IsSet = false;  // the device or a file supplied the setting
    bool IsFlag = false; // a check box of one bit
};
// The editor a row names, or nullopt when the page has none.
using TEditorLookup = std::function<std::optional<TEditorState>(const TSetting &row)>;

// A value that a settings record gives one row.
struct TSettingValue
{
    const TSetting *Row = nullptr;
    Variant Value;
};

// The rows of the loaded description in build order, indexed by setting number, and the raw
// values last read for each number, so that a write keeps what no editor shows.
class TSettingTable
{
public:
    const QList<TSetting> &Rows() const { return m_rows; }
    TSetting &Append(const TSetting &row);
    void Clear();
    // Rows of setting `number`, in table order.
    QList<const TSetting *> RowsOf(int number) const;

    // The values the record of `number` gives its rows, decoded by each row's wire kind; a flag
    // row gets 1 or 0 for its bit. Texts are Windows-1251. A record shorter than a numeric kind
    // gives that row nothing.
    QList<TSettingValue> ValuesOf(quint8 number, QByteArrayView data) const;
    // Remembers the raw value of a record as the device or a file reported it.
    void RememberRead(quint8 number, const QByteArray &data);

    // The settings image of the editors: one record per setting number whose last editor holds
    // a value the device or a file supplied, in ascending number. Flag bits without an editor
    // keep the value last read. The password (setting 5) is written only with 1 to 6 bytes.
    QByteArray Compose(const TEditorLookup &editor) const;

private:
    std::optional<QByteArray> ComposeValue(int number, const TEditorLookup &editor) const;

    QList<TSetting> m_rows;
    QHash<int, QList<qsizetype>> m_byNumber;
    QHash<quint8, QByteArray> m_read;
};
