#include "settings/SettingsModel.h"

#include "core/Common.h"
#include "settings/SettingsImage.h"

#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QScopedValueRollback>

using namespace SettingsExchange;

namespace {

constexpr int PasswordNumber = 5;

QString hubIdent(const char *prefix, int slot, int field)
{
    return QString::fromLatin1(prefix) + QString::number(slot) + u'_' + QString::number(field);
}

} // namespace

SettingsModel::SettingsModel(QObject *parent)
    : QObject(parent)
{
}

// --- Description ---------------------------------------------------------------------------

void SettingsModel::clear()
{
    m_table.clear();
    m_sections.clear();
    m_byAlias.clear();
    m_values.clear();
    m_places.clear();
    m_errors.clear();
    m_loaded = false;
    Q_EMIT valuesChanged();
}

void SettingsModel::load(const QJsonObject &description)
{
    clear();
    QHash<QString, QList<QJsonObject>> views;
    for (const QJsonValue &view : description.value(u"settingViewList").toArray())
        views[view[u"alias"].toString()].append(view.toObject());
    QHash<QString, QJsonArray> dictionaries;
    for (const QJsonValue &dictionary : description.value(u"settingDictionaryList").toArray()) {
        const QString alias = dictionary[u"settingView"].toString();
        if (!dictionaries.contains(alias))
            dictionaries.insert(alias, dictionary[u"items"].toArray());
    }

    for (const QJsonValue &sectionValue : description.value(u"sectionList").toArray()) {
        Section section{sectionValue[u"name"].toString(), {}};
        for (const QJsonValue &blockValue : sectionValue[u"subSectionList"].toArray()) {
            const QString id = blockValue[u"id"].toString();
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
                    m_byAlias.insert(row.alias, int(m_table.rows().size()));
                    block.rows.append(int(m_table.rows().size()));
                    m_table.append(row);
                    m_values.append(RowValue());
                    m_places.append({int(m_sections.size()), int(section.blocks.size())});
                }
            }
            section.blocks.append(block);
        }
        m_sections.append(section);
    }
    m_loaded = true;
    Q_EMIT valuesChanged();
}

// --- Values --------------------------------------------------------------------------------

bool SettingsModel::isChanged(int row) const
{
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
        entry.baseline = value;
        entry.reported = !m_readingFile;
    }
    Q_EMIT valuesChanged();
}

void SettingsModel::setEdited(int row, const Variant &value)
{
    m_values[row].current = value;
    Q_EMIT valuesChanged();
}

void SettingsModel::clearValue(int row)
{
    m_values[row] = {};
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
    return entry.set && entry.baseline && row(index).holdsValue() &&
           !entry.current.sameAs(*entry.baseline);
}

QHash<int, Variant> SettingsModel::writtenValues() const
{
    QHash<int, Variant> values;
    for (int index = 0; index < rowCount(); ++index) {
        if (isSet(index) && row(index).holdsValue())
            values.insert(index, value(index));
    }
    return values;
}

QHash<int, Variant> SettingsModel::imageValues(QByteArrayView image) const
{
    QHash<int, Variant> values;
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        for (const SettingValue &value : m_table.valuesOf(record.number, record.data))
            values.insert(indexOf(value.row), value.value);
    }
    return values;
}

// --- Images and files ----------------------------------------------------------------------

void SettingsModel::readImage(QByteArrayView image, Source source,
                              const std::function<void(const SettingValue &)> &deliver)
{
    const QScopedValueRollback fromFile(m_readingFile, source == Source::File);
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        m_table.rememberRead(record.number, record.data);
        if (record.number == PasswordNumber && source == Source::Device)
            Q_EMIT devicePasswordRead(record.data);
        for (const SettingValue &value : m_table.valuesOf(record.number, record.data)) {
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
    return m_table.compose([this](const SettingRow &setting) -> std::optional<EditorState> {
        const int index = rowOf(setting.alias);
        if (index < 0 || !row(index).holdsValue())
            return std::nullopt;
        return EditorState{value(index), isSet(index), row(index).control == ControlFlag};
    });
}

QString SettingsModel::configText() const
{
    return toBase64(compose());
}

bool SettingsModel::saveConfig(const QString &path) const
{
    QSaveFile file(path);
    const QByteArray text = configText().toLatin1();
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

std::optional<QByteArray> SettingsModel::readConfig(const QString &path, FileError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = FileError::Unreadable;
        return std::nullopt;
    }
    return configImage(file.readLine(), error);
}

std::optional<QByteArray> SettingsModel::configImage(QByteArrayView text, FileError *error)
{
    const qsizetype end = text.indexOf('\n');
    QByteArrayView line = end < 0 ? text : text.first(end);
    while (line.endsWith('\r'))
        line.chop(1);
    auto image =
        QByteArray::fromBase64Encoding(line.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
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
        return {{}, 0, QStringLiteral("mes_passwordempty")};
    if (effectiveType == u"250")
        return hubPlan();
    const QByteArray image = compose();
    if (SettingsImage::parse(image).isEmpty())
        return {{}, 0, QStringLiteral("mes_settingsempty")};
    return {{writeCommand(effectiveType, password, toBase64(image))}};
}

SettingsModel::ApplyPlan SettingsModel::hubPlan() const
{
    const auto valueOf = [this](const QString &alias) -> std::optional<int> {
        const int index = rowOf(alias);
        return index >= 0 && row(index).holdsValue() ? std::optional(index) : std::nullopt;
    };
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
        return {{}, 0, write.errorKey, write.errorSlot};
    if (write.frames.isEmpty())
        return {{}, 2, QStringLiteral("mes_settingsnochange")};
    return {write.frames};
}

SettingsAccess SettingsModel::access(bool writeLocked, bool readLocked) const
{
    return SettingsExchange::access(writeLocked, readLocked, m_errors.any());
}

// --- Validation errors ---------------------------------------------------------------------

bool SettingsModel::setError(int number, const QString &text)
{
    return m_errors.set(number, text);
}
