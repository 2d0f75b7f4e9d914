#pragma once

#include "core/HintKind.h"
#include "settings/SettingsErrors.h"
#include "settings/SettingsExchange.h"
#include "settings/SettingTable.h"

#include <QObject>

#include <functional>

// The settings of the current device as the settings page edits them, without the page: the
// rows of the device type's description and how the page groups them, each row's value, whether
// the device or a file supplied it and whether it was changed since, the validation errors, and
// what reading an image, an Apply, a Save and an Open make of them. Where a row has an editor,
// the editor keeps the row's value equal to what it shows.
class SettingsModel : public QObject
{
    Q_OBJECT

public:
    // A block of rows under one caption, and a section (a tab of the page) of blocks.
    struct Block
    {
        QString ident;
        QString captionKey;
        QList<int> rows;
    };
    struct Section
    {
        QString captionKey;
        QList<Block> blocks;
    };

    // Where an image comes from. A device's image holds its password; a file's only its own.
    enum class Source
    {
        Device,
        File
    };

    // What an Apply writes to the device, or why it writes nothing.
    struct ApplyPlan
    {
        QList<QByteArray> lines;
        HintKind refusalKind = HintKind::Alarm;
        QString refusalKey; // a message key; "%s" stands for `refusalSlot`
        int refusalSlot = 0;
    };

    // Why a .cfg file gives no image.
    enum class FileError
    {
        None,
        Unreadable,
        NoImage
    };

    explicit SettingsModel(QObject *parent = nullptr);

    // --- Description -----------------------------------------------------------------------
    // Takes the rows and their grouping from the "data" object of a description; every value
    // starts unset and every error cleared.
    void load(const QJsonObject &description);
    void clear();
    bool isLoaded() const { return m_loaded; }
    const QList<Section> &sections() const { return m_sections; }
    const SettingTable &table() const { return m_table; }
    int rowCount() const { return int(m_table.rows().size()); }
    const SettingRow &row(int index) const { return m_table.rows()[index]; }
    // The row named `alias`, -1 for none.
    int rowOf(const QString &alias) const { return m_byAlias.value(alias, -1); }
    // The section (tab) and the block of that section a row is shown in.
    std::pair<int, int> placeOf(int row) const { return m_places[row]; }

    // --- Values ----------------------------------------------------------------------------
    Variant value(int row) const { return m_values[row].current; }
    // The device or a file supplied the row's setting.
    bool isSet(int row) const { return m_values[row].set; }
    // The value differs from the one last read.
    bool isChanged(int row) const;
    // A value the device or a file reported: the row is set, and unchanged.
    void setRead(int row, const Variant &value);
    // What the row's editor holds now.
    void setEdited(int row, const Variant &value);
    // The row loses its value and is unset: nothing of it is written until it is read again.
    void clearValue(int row);

    // --- What differs ----------------------------------------------------------------------
    // What the device last reported for the row or, for a row it has not reported, what the
    // file last opened supplied; nullopt when neither did.
    std::optional<Variant> baseline(int row) const;
    // An Apply writes the row's value and it differs from the baseline.
    bool differs(int index) const;
    // The values that differ from the baseline, by alias in row order: what was typed and not
    // written.
    QList<std::pair<QString, Variant>> changedValues() const;
    // The values an Apply writes, by row.
    QHash<int, Variant> writtenValues() const;
    // The device took `written` (as writtenValues gave it): those values are what it holds now.
    void acceptWritten(const QHash<int, Variant> &written);
    // The values the records of `image` give the rows, by row, without taking them.
    QHash<int, Variant> imageValues(QByteArrayView image) const;

    // --- Images and files ------------------------------------------------------------------
    // Reads the records of `image` in order: each is remembered as read, and each value it gives
    // a row goes to `deliver`, or, without one, is taken by the row as read. The password record
    // of a device is announced by `devicePasswordRead` before its values; a file's is kept as
    // the file's password.
    void readImage(QByteArrayView image, Source source,
                   const std::function<void(const SettingValue &)> &deliver = {});
    // The password the last file read holds.
    QByteArray filePassword() const { return m_filePassword; }
    // The settings image of the values: one record per setting number whose value was supplied.
    QByteArray compose() const;
    // The image of what the device holds as far as the page knows: the values it last reported
    // or took in a write since, without what was typed or opened from a file.
    QByteArray reportedImage() const;
    // The image in Base64, as a .cfg file holds it.
    QString configText() const;
    // Writes configText() to `path` whole or not at all; `error` gets the system's reason.
    bool saveConfig(const QString &path, QString *error) const;
    // Writes `image` to `path` as a .cfg file holds it, whole or not at all.
    static bool writeConfig(const QString &path, const QByteArray &image, QString *error);
    // The image a .cfg file holds; none when the file cannot be read (`reason`, when given,
    // says why) or is no settings image.
    static std::optional<QByteArray> readConfig(const QString &path, FileError *error,
                                                QString *reason = nullptr);
    // The image the text of a .cfg file holds: its first line, in Base64.
    static std::optional<QByteArray> configImage(QByteArrayView text, FileError *error);

    // --- Writing ---------------------------------------------------------------------------
    // What an Apply with `password` writes to a device of the effective type.
    ApplyPlan applyPlan(const QString &effectiveType, const QString &password) const;
    // What the page offers for the device's locks and the validation errors.
    SettingsExchange::SettingsAccess access(bool writeLocked, bool readLocked) const;

    // --- Validation ------------------------------------------------------------------------
    // Every value a row is given is checked by the rules of its description (range, length,
    // the password's length, no control characters in a text, a hub's sensor address and type),
    // and the error of its setting recorded or cleared.
    const SettingsErrors &errors() const { return m_errors; }
    // The language of the messages (0 Russian, 1 English).
    void setLanguage(int language) { m_language = language; }
    // Why row `index` cannot take `value`: the text the red panel shows; empty when it can. A
    // hub's sensor type is asked for only once its slot is changed.
    QString validationError(int index, const Variant &value) const;

Q_SIGNALS:
    void devicePasswordRead(const QByteArray &password);
    // A value, its baseline or the rows changed.
    void valuesChanged();
    // The validation error of setting `number` was recorded or cleared.
    void errorChanged(int number);
    // Row `index` shows the value another row was given (a hub's slot, on its sensor's tab).
    void valueMirrored(int index);
    // The device reported the value of row `index`.
    void reported(int index);

private:
    struct RowValue
    {
        Variant current;
        Variant read;
        bool set = false;
        std::optional<Variant> baseline;
        bool reported = false; // the baseline is the device's
    };
    ApplyPlan hubPlan() const;
    // Checks the row's value and records the outcome; a hub's slot is checked whole.
    void validate(int index);
    void validateRow(int index);
    // The hub's slot (1 to 3) whose field `field` (0: any) the row is on the master's tab, else 0.
    int hubSlotOf(int index, int field) const;
    bool hubSlotChanged(int slot) const;
    // The row a value of the table's rows is for.
    int indexOf(const SettingRow *row) const { return int(row - m_table.rows().constData()); }

    SettingTable m_table;
    QList<Section> m_sections;
    QHash<QString, int> m_byAlias;
    QList<RowValue> m_values;
    QList<std::pair<int, int>> m_places;
    // Values arriving now come from a file, not from the device.
    bool m_readingFile = false;
    SettingsErrors m_errors;
    QByteArray m_filePassword;
    bool m_loaded = false;
    int m_language = 0;
    QHash<int, int> m_mirrors; // a hub slot's row on the master's tab → the row on its sensor's
};
