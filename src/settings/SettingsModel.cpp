#include "settings/SettingsModel.h"

#include "core/MyTypes.h"
#include "settings/SettingsImage.h"

#include <QFile>
#include <QJsonArray>
#include <QSaveFile>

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
    m_table.Clear();
    m_sections.clear();
    m_byAlias.clear();
    m_values.clear();
    m_errors.Clear();
    m_loaded = false;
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
                    TSetting row = TSetting::FromView(alias.toString(), view);
                    if (row.Control == ControlList) {
                        for (const QJsonValue &item : dictionaries.value(row.Alias)) {
                            const QJsonValue number = item[u"number"];
                            row.Choices.append({number.isDouble() ? qint32(number.toInteger()) : -1,
                                                item[u"name"].toString()});
                        }
                    }
                    m_byAlias.insert(row.Alias, int(m_table.Rows().size()));
                    block.Rows.append(int(m_table.Rows().size()));
                    m_table.Append(row);
                    m_values.append(RowValue());
                }
            }
            section.Blocks.append(block);
        }
        m_sections.append(section);
    }
    m_loaded = true;
}

// --- Values --------------------------------------------------------------------------------

bool SettingsModel::isChanged(int row) const
{
    return !m_values[row].Current.sameAs(m_values[row].Read);
}

void SettingsModel::setRead(int row, const Variant &value)
{
    m_values[row] = {value, value, true};
}

void SettingsModel::setEdited(int row, const Variant &value)
{
    m_values[row].Current = value;
}

void SettingsModel::clearValue(int row)
{
    m_values[row] = {};
}

// --- Images and files ----------------------------------------------------------------------

void SettingsModel::readImage(QByteArrayView image, Source source,
                              const std::function<void(const TSettingValue &)> &deliver)
{
    for (const SettingsImage::Record &record : SettingsImage::parse(image)) {
        m_table.RememberRead(record.number, record.data);
        if (record.number == PasswordNumber && source == Source::Device)
            Q_EMIT devicePasswordRead(record.data);
        for (const TSettingValue &value : m_table.ValuesOf(record.number, record.data)) {
            if (source == Source::File && record.number == PasswordNumber &&
                value.Row->VarType == SettingsImage::KindText)
                m_filePassword = record.data;
            if (deliver)
                deliver(value);
            else
                setRead(rowOf(value.Row->Alias), value.Value);
        }
    }
}

QByteArray SettingsModel::compose() const
{
    return m_table.Compose([this](const TSetting &setting) -> std::optional<TEditorState> {
        const int index = rowOf(setting.Alias);
        if (index < 0 || !row(index).HoldsValue())
            return std::nullopt;
        return TEditorState{value(index), isSet(index), row(index).Control == ControlFlag};
    });
}

QString SettingsModel::configText() const
{
    return BytesToBase64(compose());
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
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    auto image = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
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
    return {{WriteCommand(effectiveType, password, BytesToBase64(image))}};
}

SettingsModel::ApplyPlan SettingsModel::hubPlan() const
{
    const auto valueOf = [this](const QString &alias) -> std::optional<int> {
        const int index = rowOf(alias);
        return index >= 0 && row(index).HoldsValue() ? std::optional(index) : std::nullopt;
    };
    std::array<std::optional<THubMaster>, HubSlots> masters;
    std::array<std::optional<THubSensor>, HubSlots> sensors;
    for (int slot = 1; slot <= HubSlots; ++slot) {
        const auto address = valueOf(hubIdent("master_", slot, 1));
        const auto network = valueOf(hubIdent("master_", slot, 2));
        const auto type = valueOf(hubIdent("master_", slot, 3));
        if (address && network && type)
            masters[slot - 1] =
                THubMaster{value(*address).toString(), value(*network), value(*type),
                           isChanged(*address) || isChanged(*network) || isChanged(*type)};
        THubSensor sensor;
        for (int field = 4; field <= 8; ++field) {
            const auto editor = valueOf(hubIdent("sensor_", slot, field));
            if (!editor) {
                sensor.Changed = false;
                break;
            }
            sensor.Values[field - 4] = value(*editor);
            sensor.Changed = sensor.Changed || isChanged(*editor);
            if (field == 8)
                sensors[slot - 1] = sensor;
        }
    }
    const THubWrite write = HubWrite(masters, sensors);
    if (!write.ErrorKey.isEmpty())
        return {{}, 0, write.ErrorKey, write.ErrorSlot};
    if (write.Frames.isEmpty())
        return {{}, 2, QStringLiteral("mes_settingsnochange")};
    return {write.Frames};
}

TSettingsAccess SettingsModel::access(bool writeLocked, bool readLocked) const
{
    return Access(writeLocked, readLocked, m_errors.Any());
}

// --- Validation errors ---------------------------------------------------------------------

bool SettingsModel::setError(int number, const QString &text)
{
    return m_errors.Set(number, text);
}
