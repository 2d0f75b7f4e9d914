/*
 * Holds the settings of one device type in lists indexed by row. load() fills them from a
 * description; values then enter through setRead or setEdited, which store the value, validate it
 * and only then emit valuesChanged. Each row keeps its current value beside the one last read and
 * a baseline, and what differs or is written is worked out from these on demand. compose() makes
 * an image of the rows, which applyPlan wraps in a command, while a hub gets separate frames from
 * hubPlan.
 */
#include "settings/SettingsModel.h"

#include "core/Common.h"
#include "core/SafeFile.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "settings/SettingsImage.h"

#include <QJsonArray>
#include <QScopedValueRollback>

using namespace SettingsExchange;

namespace {

constexpr int PasswordNumber = 5;
constexpr int PasswordLength = 6;
constexpr int HubAddressDigits = 12;
// The fields of a hub's slot: its sensor's address, network address and type.
constexpr int AnyHubField = 0;
constexpr int HubAddress = 1;
constexpr int HubSensorType = 3;

// Builds the alias by which a description names a hub's field: prefix "master_", slot 2 and field
// 3 give master_2_3. Lookups through rowOf depend on this exact form.
QString hubIdent(const char *prefix, int slot, int field)
{
    return QString::fromLatin1(prefix) + QString::number(slot) + u'_' + QString::number(field);
}

// Twelve hexadecimal digits, with spaces anywhere between them.
bool isHubAddress(const QString &text)
{
    // Spaces are not counted: "12 34 56 78 9A BC" passes with 12 digits, and without its last
    // digit it fails with 11.
    int digits = 0;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        if (!isxdigit(c.unicode()) || c.unicode() > 0x7F)
            return false;
        ++digits;
    }
    return digits == HubAddressDigits;
}

// A tab or a line break counts as a control character too; an empty text holds none.
bool holdsControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

SettingsModel::SettingsModel(QObject *parent)
    : QObject(parent)
{
}

// --- Description ---------------------------------------------------------------------------

void SettingsModel::clear()
{
    // The lists indexed by row are emptied together, or an index valid in one would run past the
    // end of another. m_language stays as it was set.
    m_table.clear();
    m_sections.clear();
    m_byAlias.clear();
    m_values.clear();
    m_places.clear();
    m_errors.clear();
    m_mirrors.clear();
    m_loaded = false;
    Q_EMIT valuesChanged();
}

void SettingsModel::load(const QJsonObject &description)
{
    clear();
    // One alias may have several views; each becomes a row of its own, in the order of the
    // description.
    QHash<QString, QList<QJsonObject>> views;
    for (const QJsonValue &view : description.value(u"settingViewList").toArray())
        views[view[u"alias"].toString()].append(view.toObject());
    QHash<QString, QJsonArray> dictionaries;
    for (const QJsonValue &dictionary : description.value(u"settingDictionaryList").toArray()) {
        const QString alias = dictionary[u"settingView"].toString();
        // The first dictionary given for an alias wins.
        if (!dictionaries.contains(alias))
            dictionaries.insert(alias, dictionary[u"items"].toArray());
    }

    for (const QJsonValue &sectionValue : description.value(u"sectionList").toArray()) {
        Section section{sectionValue[u"name"].toString(), {}};
        for (const QJsonValue &blockValue : sectionValue[u"subSectionList"].toArray()) {
            const QString id = blockValue[u"id"].toString();
            // A block whose name is missing or is no text is captioned by its id.
            const QJsonValue name = blockValue[u"name"];
            Block block{id, name.isString() ? name.toString() : id, {}};
            for (const QJsonValue &alias : blockValue[u"settingViewAliasList"].toArray()) {
                for (const QJsonObject &view : views.value(alias.toString())) {
                    SettingRow row = SettingRow::fromView(alias.toString(), view);
                    if (row.control == ControlList) {
                        for (const QJsonValue &item : dictionaries.value(row.alias)) {
                            const QJsonValue number = item[u"number"];
                            row.choices.append({number.isDouble() ? qint32(number.toInteger()) : -1,
                                                item[u"name"].toString()});
                        }
                    }
                    // The index is taken before the row is appended, so it is the row's own. When
                    // an alias has several views, insert replaces the earlier entry and rowOf
                    // finds the last one.
                    m_byAlias.insert(row.alias, int(m_table.rows().size()));
                    block.rows.append(int(m_table.rows().size()));
                    m_table.append(row);
                    // m_values and m_places grow with each row of the table, which keeps entry i
                    // of both the data of row i.
                    m_values.append(RowValue());
                    // The section and the block are not in their lists yet, so the present sizes
                    // are the indexes they will get.
                    m_places.append({int(m_sections.size()), int(section.blocks.size())});
                }
            }
            section.blocks.append(block);
        }
        m_sections.append(section);
    }
    // A hub's slot shows on the master's tab and again on its sensor's: one value in two places.
    for (int slot = 1; slot <= HubSlots; ++slot) {
        for (int field = HubAddress; field <= HubSensorType; ++field) {
            const int master = rowOf(hubIdent("master_", slot, field));
            const int sensor = rowOf(hubIdent("sensor_", slot, field));
            // The map leads from the master's row to the sensor's, and setEdited copies a value in
            // that direction. Both rows must exist.
            if (master >= 0 && sensor >= 0)
                m_mirrors.insert(master, sensor);
        }
    }
    m_loaded = true;
    Q_EMIT valuesChanged();
}

// --- Values --------------------------------------------------------------------------------

bool SettingsModel::isChanged(int row) const
{
    // Compares with the last value read, be it from the device or a file, whereas differs()
    // compares with the baseline. After a file is opened over a device's values, a row can be
    // unchanged here and still differ there.
    return !m_values[row].current.sameAs(m_values[row].read);
}

void SettingsModel::setRead(int row, const Variant &value)
{
    RowValue &entry = m_values[row];
    entry.current = value;
    entry.read = value;
    entry.set = true;
    // A file opened over the device's settings is measured against what the device holds.
    if (!m_readingFile || !entry.reported) {
        // The device reports 10: the baseline is 10. A file then gives 20: current and read become
        // 20, the baseline stays 10, and the row differs. Had the device reported nothing, the
        // file's 20 would be the baseline and nothing would differ.
        entry.baseline = value;
        entry.reported = !m_readingFile;
    }
    // Comes after the value is stored, because validateRow reads it from the row's entry, and
    // before the signals, so that their listeners find the errors up to date.
    validate(row);
    if (!m_readingFile)
        Q_EMIT reported(row);
    Q_EMIT valuesChanged();
}

void SettingsModel::setEdited(int row, const Variant &value)
{
    m_values[row].current = value;
    // Only the current value is copied, so the mirror row keeps its own read value and baseline. A
    // mirror that holds the same value already is left alone and not announced.
    if (const int mirror = m_mirrors.value(row, -1);
        mirror >= 0 && !m_values[mirror].current.sameAs(value)) {
        m_values[mirror].current = value;
        Q_EMIT valueMirrored(mirror);
    }
    validate(row);
    Q_EMIT valuesChanged();
}

void SettingsModel::clearValue(int row)
{
    // The read value and the baseline go too. The validation that follows clears the setting's
    // error, since an unset row yields an empty error text.
    m_values[row] = {};
    validate(row);
    Q_EMIT valuesChanged();
}

// --- What differs --------------------------------------------------------------------------

std::optional<Variant> SettingsModel::baseline(int row) const
{
    return m_values[row].baseline;
}

bool SettingsModel::differs(int index) const
{
    const RowValue &entry = m_values[index];
    // An unset row or one that holds no value is not written, and without a baseline there is
    // nothing to compare with.
    return entry.set && entry.baseline && row(index).holdsValue() &&
           !entry.current.sameAs(*entry.baseline);
}

QList<std::pair<QString, Variant>> SettingsModel::changedValues() const
{
    QList<std::pair<QString, Variant>> changed;
    for (int index = 0; index < rowCount(); ++index) {
        if (differs(index))
            changed.append({row(index).alias, value(index)});
    }
    return changed;
}

QHash<int, Variant> SettingsModel::writtenValues() const
{
    QHash<int, Variant> values;
    for (int index = 0; index < rowCount(); ++index) {
        // Values equal to the baseline are included as well: what counts is that the row is set.
        if (isSet(index) && row(index).holdsValue())
            values.insert(index, value(index));
    }
    return values;
}

void SettingsModel::acceptWritten(const QHash<int, Variant> &written)
{
    // The current value is not touched, so an edit made while the write was on its way survives
    // and differs from the new baseline.
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        RowValue &entry = m_values[it.key()];
        entry.read = it.value();
        entry.baseline = it.value();
        entry.reported = true;
    }
    Q_EMIT valuesChanged();
}

QHash<int, Variant> SettingsModel::imageValues(QByteArrayView image) const
{
    QHash<int, Variant> values;
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        // A later record for the same row replaces an earlier one. indexOf subtracts pointers, so
        // value.row must point into the rows of m_table itself.
        for (const SettingValue &value : m_table.valuesOf(record.number, record.data))
            values.insert(indexOf(value.row), value.value);
    }
    return values;
}

// --- Images and files ----------------------------------------------------------------------

void SettingsModel::readImage(QByteArrayView image, Source source,
                              const std::function<void(const SettingValue &)> &deliver)
{
    // The rollback restores the flag however the function is left, so later device values are not
    // taken for a file's. A setRead reached through `deliver` still sees it set.
    const QScopedValueRollback fromFile(m_readingFile, source == Source::File);
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        m_table.rememberRead(record.number, record.data);
        if (record.number == PasswordNumber && source == Source::Device)
            Q_EMIT devicePasswordRead(record.data);
        for (const SettingValue &value : m_table.valuesOf(record.number, record.data)) {
            // Kept as raw bytes, and only when a text row describes the record.
            if (source == Source::File && record.number == PasswordNumber &&
                value.row->varType == SettingsImage::KindText)
                m_filePassword = record.data;
            if (deliver)
                deliver(value);
            else
                setRead(indexOf(value.row), value.value);
        }
    }
}

QByteArray SettingsModel::compose() const
{
    // The table asks for the state of each setting through this callback. An alias without a row,
    // or a row that holds no value, is answered with nullopt; any other row gives its value,
    // whether it is set and whether it is a flag.
    return m_table.compose([this](const SettingRow &setting) -> std::optional<EditorState> {
        const int index = rowOf(setting.alias);
        if (index < 0 || !row(index).holdsValue())
            return std::nullopt;
        return EditorState{value(index), isSet(index), row(index).control == ControlFlag};
    });
}

QByteArray SettingsModel::reportedImage() const
{
    return m_table.compose([this](const SettingRow &setting) -> std::optional<EditorState> {
        const int index = rowOf(setting.alias);
        // `reported` becomes true only together with a baseline, in setRead and acceptWritten, so
        // the baseline can be dereferenced below.
        if (index < 0 || !row(index).holdsValue() || !m_values[index].reported)
            return std::nullopt;
        return EditorState{*m_values[index].baseline, true, row(index).control == ControlFlag};
    });
}

QString SettingsModel::configText() const
{
    return toBase64(compose());
}

bool SettingsModel::saveConfig(const QString &path, QString *error) const
{
    return writeConfig(path, compose(), error);
}

bool SettingsModel::writeConfig(const QString &path, const QByteArray &image, QString *error)
{
    // Base64 is plain ASCII, so the conversion to Latin-1 loses nothing.
    return SafeFile::write(path, toBase64(image).toLatin1(), error);
}

std::optional<QByteArray> SettingsModel::readConfig(const QString &path, FileError *error,
                                                    QString *reason)
{
    QString why;
    const std::optional<QByteArray> text =
        SafeFile::readRegular(path, SafeFile::ConfigurationCap, &why);
    if (!text) {
        *error = FileError::Unreadable;
        if (reason)
            *reason = why;
        return std::nullopt;
    }
    // The only failure left from here is NoImage, which leaves `reason` untouched.
    return configImage(*text, error);
}

std::optional<QByteArray> SettingsModel::configImage(QByteArrayView text, FileError *error)
{
    // Without a line break the whole text is the line. Carriage returns at its end are removed
    // because the strict decoding below rejects characters that are not Base64.
    const qsizetype end = text.indexOf('\n');
    QByteArrayView line = end < 0 ? text : text.first(end);
    while (line.endsWith('\r'))
        line.chop(1);
    auto image =
        QByteArray::fromBase64Encoding(line.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    // Text that is no settings image may still be valid Base64, so the header is checked as well.
    if (!image || !SettingsImage::headerIsValid(*image)) {
        *error = FileError::NoImage;
        return std::nullopt;
    }
    *error = FileError::None;
    return std::move(*image);
}

// --- Writing -------------------------------------------------------------------------------

SettingsModel::ApplyPlan SettingsModel::applyPlan(const QString &effectiveType,
                                                  const QString &password) const
{
    if (password.isEmpty())
        return {{}, HintKind::Alarm, QStringLiteral("mes_passwordempty")};
    // A hub is not sent an image. The password must be present for it too, but hubPlan does not
    // use it.
    if (effectiveType == Device::HubType)
        return hubPlan();
    // Changed or not, the values go out as one image; an image without records leaves nothing to
    // write and is refused.
    const QByteArray image = compose();
    if (SettingsImage::parse(image).isEmpty())
        return {{}, HintKind::Alarm, QStringLiteral("mes_settingsempty")};
    return {{writeCommand(effectiveType, password, toBase64(image))}, HintKind::Alarm, {}, 0};
}

SettingsModel::ApplyPlan SettingsModel::hubPlan() const
{
    // Gives the row's index, not its value, because isChanged needs the index too.
    const auto valueOf = [this](const QString &alias) -> std::optional<int> {
        const int index = rowOf(alias);
        return index >= 0 && row(index).holdsValue() ? std::optional(index) : std::nullopt;
    };
    // Aliases count slots from 1 and these arrays from 0, so slot 2 is at index 1. A slot stays
    // nullopt unless each of its fields has a row that holds a value.
    std::array<std::optional<HubMaster>, HubSlots> masters;
    std::array<std::optional<HubSensor>, HubSlots> sensors;
    for (int slot = 1; slot <= HubSlots; ++slot) {
        const auto address = valueOf(hubIdent("master_", slot, 1));
        const auto network = valueOf(hubIdent("master_", slot, 2));
        const auto type = valueOf(hubIdent("master_", slot, 3));
        if (address && network && type)
            masters[slot - 1] =
                HubMaster{value(*address).toString(), value(*network), value(*type),
                          isChanged(*address) || isChanged(*network) || isChanged(*type)};
        HubSensor sensor;
        // Fields 4 to 8 fill values[0] to values[4]. The sensor is stored only when field 8 is
        // reached, so a missing field, which ends the loop, leaves the slot nullopt.
        for (int field = 4; field <= 8; ++field) {
            const auto editor = valueOf(hubIdent("sensor_", slot, field));
            if (!editor) {
                sensor.changed = false;
                break;
            }
            sensor.values[field - 4] = value(*editor);
            sensor.changed = sensor.changed || isChanged(*editor);
            if (field == 8)
                sensors[slot - 1] = sensor;
        }
    }
    const HubWrite write = hubWrite(masters, sensors);
    if (!write.errorKey.isEmpty())
        return {{}, HintKind::Alarm, write.errorKey, write.errorSlot};
    // Neither an error nor a frame means that nothing changed, which is a notice and no alarm.
    if (write.frames.isEmpty())
        return {{}, HintKind::Notice, QStringLiteral("mes_settingsnochange")};
    return {write.frames, HintKind::Alarm, {}, 0};
}

SettingsAccess SettingsModel::access(bool writeLocked, bool readLocked) const
{
    return SettingsExchange::access(writeLocked, readLocked, m_errors.any());
}

// --- Validation ----------------------------------------------------------------------------

int SettingsModel::hubSlotOf(int index, int field) const
{
    // The alias is compared with each candidate name: asked for HubSensorType, master_2_3 gives 2
    // and master_2_1 gives 0. A sensor_ alias gives 0 for any field, so the mirrored rows are not
    // checked as hub fields.
    const QString &alias = row(index).alias;
    for (int slot = 1; slot <= HubSlots; ++slot) {
        for (int f = HubAddress; f <= HubSensorType; ++f) {
            if ((field == AnyHubField || f == field) && alias == hubIdent("master_", slot, f))
                return slot;
        }
    }
    return 0;
}

bool SettingsModel::hubSlotChanged(int slot) const
{
    // Measured against the values last read; fields the description lacks are passed over.
    for (int field = HubAddress; field <= HubSensorType; ++field) {
        const int index = rowOf(hubIdent("master_", slot, field));
        if (index >= 0 && isChanged(index))
            return true;
    }
    return false;
}

QString SettingsModel::validationError(int index, const Variant &value) const
{
    const SettingRow &r = row(index);
    const auto text = [this](const char *key) -> QString {
        return translate(m_language, QString::fromLatin1(key));
    };
    const auto hubText = [&text](const char *key, int slot) -> QString {
        return text(key).replace(QStringLiteral("%s"), QString::number(slot));
    };
    // Both hub checks return at once, so these fields never reach the length and range rules
    // below. Slots count from 1, which lets 0 stand for "not a hub field" in the conditions.
    if (const int slot = hubSlotOf(index, HubAddress))
        return isHubAddress(value.toString()) ? QString() : hubText("mes_hubaddress", slot);
    if (const int slot = hubSlotOf(index, HubSensorType))
        return value.isEmptyOrNull() && hubSlotChanged(slot) ? hubText("mes_hubsensortype", slot)
                                                             : QString();
    const QString caption = translate(m_language, r.textBefore);
    // The quotes vanish with an empty caption: a limit of 6 reads `message "Caption": 6` with one
    // and `message: 6` without.
    const QString quoted = caption.isEmpty() ? QString() : QStringLiteral(" \"") + caption + u'"';
    const auto limit = [&](const char *key, const Variant &bound) -> QString {
        return text(key) + quoted + QStringLiteral(": ") + bound.toString();
    };
    if (r.control == ControlString) {
        const QString string = value.toString();
        // The length is counted in QString's UTF-16 units and made a Variant because the limits
        // are Variants.
        const Variant length(qint64(string.size()));
        if (holdsControlCharacters(string))
            return text("mes_valuecontrol") + quoted;
        // An empty password passes this check; any other must have exactly PasswordLength
        // characters, whatever the limits below say.
        if (r.number == PasswordNumber && !string.isEmpty() && string.size() != PasswordLength)
            return text("mes_passwordlength");
        // An empty limit means there is none.
        if (!r.editMin.isEmpty() && Variant::compare(length, r.editMin) < 0)
            return limit("mes_valueminlength", r.editMin);
        if (!r.editMax.isEmpty() && Variant::compare(length, r.editMax) > 0)
            return limit("mes_valuemaxlength", r.editMax);
    } else if (r.control == ControlInteger) {
        if (!r.editMin.isEmpty() && Variant::compare(value, r.editMin) < 0)
            return limit("mes_valuemin", r.editMin);
        if (!r.editMax.isEmpty() && Variant::compare(value, r.editMax) > 0)
            return limit("mes_valuemax", r.editMax);
    }
    return QString();
}

void SettingsModel::validate(int index)
{
    validateRow(index);
    // A hub's sensor type is asked for once anything of its slot changed.
    if (const int slot = hubSlotOf(index, AnyHubField)) {
        // A description may hold a slot's other fields without its sensor type.
        const int type = rowOf(hubIdent("master_", slot, HubSensorType));
        // Giving master_1_1 a value checks that row and then master_1_3, whose outcome depends on
        // whether the slot changed. The type row itself is not checked twice.
        if (type >= 0 && type != index)
            validateRow(type);
    }
}

void SettingsModel::validateRow(int index)
{
    const SettingRow &r = row(index);
    // Display-only rows, flags and buttons have nothing to check.
    if (r.number <= 0 || !r.holdsValue() || r.control == ControlFlag)
        return;
    // A row neither the device nor a file supplied is not written: nothing of it is checked.
    const QString error = isSet(index) ? validationError(index, value(index)) : QString();
    // Errors are kept by setting number and not by row, so a listener of errorChanged must find
    // the rows of that number itself.
    if (m_errors.set(r.number, error))
        Q_EMIT errorChanged(r.number);
}
