#pragma once

#include "core/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

// How a setting view is edited.
enum SettingControl : qint32
{
    ControlNone = 0,
    ControlString = 1,
    ControlInteger = 2,
    ControlFlag = 3,
    ControlList = 4,
    ControlButton = 5,
};

// A line of a dictionary view: the number it stands for and the key of its text.
struct SettingChoice
{
    qint32 number = -1;
    QString key;
};

// One setting view of the loaded description: where a setting number, its wire encoding and
// its editor meet.
struct SettingRow
{
    QString alias;
    QString defaultValue;
    qint32 control = ControlNone;
    qint32 number = -1;
    quint16 varType = 0;
    qint64 min = 0;
    qint64 max = 0;
    qint32 bit = -1;
    QString textBefore;
    QString textAfter;
    // The view names its setting: an editor can be built.
    bool complete = false;
    // What the editor accepts: a number's range, a text's length (Empty: no limit).
    Variant editMin;
    Variant editMax;
    QList<SettingChoice> choices;

    // The row of a view of the description, filled as far as the view allows.
    static SettingRow fromView(const QString &alias, const QJsonObject &view);
    // A flag view names one bit of an unsigned setting.
    bool isFlagBit() const;
    // An editor holds a value of the setting (a command button holds none).
    bool holdsValue() const;
};

// What composing the settings image needs of a row's editor.
struct EditorState
{
    Variant value;
    bool isSet = false;  // the device or a file supplied the setting
    bool isFlag = false; // a check box of one bit
};
// The editor a row names, or nullopt when the page has none.
using EditorLookup = std::function<std::optional<EditorState>(const SettingRow &row)>;

// A value that a settings record gives one row.
struct SettingValue
{
    const SettingRow *row = nullptr;
    Variant value;
};

// The rows of the loaded description in build order, indexed by setting number, and the raw
// values last read for each number, so that a write keeps what no editor shows.
class SettingTable
{
public:
    const QList<SettingRow> &rows() const { return m_rows; }
    SettingRow &append(const SettingRow &row);
    void clear();
    // Rows of setting `number`, in table order.
    QList<const SettingRow *> rowsOf(int number) const;

    // The values the record of `number` gives its rows, decoded by each row's wire kind; a flag
    // row gets 1 or 0 for its bit. Texts are Windows-1251. A record shorter than a numeric kind
    // gives that row nothing.
    QList<SettingValue> valuesOf(quint8 number, QByteArrayView data) const;
    // Remembers the raw value of a record as the device or a file reported it.
    void rememberRead(quint8 number, const QByteArray &data);

    // The settings image of the editors: one record per setting number whose last editor holds
    // a value the device or a file supplied, in ascending number. Flag bits without an editor
    // keep the value last read. The password (setting 5) is written only with 1 to 6 bytes.
    QByteArray compose(const EditorLookup &editor) const;

private:
    std::optional<QByteArray> composeValue(int number, const EditorLookup &editor) const;

    QList<SettingRow> m_rows;
    QHash<int, QList<qsizetype>> m_byNumber;
    QHash<quint8, QByteArray> m_read;
};
