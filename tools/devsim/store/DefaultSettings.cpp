/*
 * Produces the factory settings of a terminal type, both as records with encoded values and as a
 * layout of their shapes. described() reads a JSON description into a map keyed by setting number,
 * and settingsOfType() falls back to a short built-in list when there is no usable description.
 * forType() and layoutForType() both start from settingsOfType(), so records and layout cover the
 * same settings.
 */
#include "store/DefaultSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

using namespace SettingsImage;

namespace DefaultSettings {

namespace {

// The record's length byte caps every text.
constexpr int MaxTextLength = 255;
// Flags of a text setting are kept in a 32-bit number.
constexpr SettingShape FlagWord{KindUInt32, 4};

// A setting a terminal type knows: how it is stored and its factory value.
struct KnownSetting
{
    SettingShape shape;
    // Already encoded for the wire kind in shape, ready to go into a record.
    QByteArray defaultData;
};
using KnownSettings = QMap<quint8, KnownSetting>;

// Lengths and defaults may be written as strings, numbers or booleans; one text form lets later
// code treat "2" and 2 alike. Null, missing, array and object values give an empty text.
QString memberText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// The wire kind of a description's setting type and byte length; 0 for any other pair.
quint16 wireKind(const QJsonObject &setting)
{
    const QString type = setting.value(u"type").toString().toLower();
    const QString length = memberText(setting.value(u"length"));
    if (type == u"string")
        return KindText;
    static const QMap<QString, quint16> unsignedKinds{{QStringLiteral("1"), KindUInt8},
                                                      {QStringLiteral("2"), KindUInt16},
                                                      {QStringLiteral("4"), KindUInt32}};
    static const QMap<QString, quint16> signedKinds{{QStringLiteral("1"), KindInt8},
                                                    {QStringLiteral("2"), KindInt16},
                                                    {QStringLiteral("4"), KindInt32}};
    // Here "int" means unsigned. A length missing from the map gives a default quint16, which is
    // the 0 for no kind.
    if (type == u"int")
        return unsignedKinds.value(length);
    if (type == u"signint")
        return signedKinds.value(length);
    return 0;
}

// nullopt for a type and length the settings image cannot carry.
std::optional<SettingShape> shapeOf(const QJsonObject &setting)
{
    const quint16 kind = wireKind(setting);
    if (kind == 0)
        return std::nullopt;
    const int length = memberText(setting.value(u"length")).toInt();
    // A text without a usable length may use all that a record can hold.
    if (kind == KindText && length <= 0)
        return SettingShape{kind, MaxTextLength};
    return SettingShape{kind, length};
}

QByteArray encodeDefault(const SettingShape &shape, const QString &text)
{
    // The cut counts encoded bytes, not characters.
    if (shape.kind == KindText)
        return encodeValue(shape.kind, Variant(text))->left(shape.length);
    // A number setting with no usable default starts at zero.
    return encodeValue(shape.kind, Variant(text)).value_or(*encodeValue(shape.kind, Variant(0)));
}

// Several flag views may share one setting number, each giving a single bit. Their bits are
// collected aside and turned into settings after the loop, when the value is complete. If a number
// has plain views as well, the first plain one wins over the flags.
KnownSettings described(const QJsonDocument &description)
{
    KnownSettings settings;
    QMap<quint8, quint32> flagBits;
    QMap<quint8, SettingShape> flagShapes;
    const QJsonArray views =
        description.object().value(u"data").toObject().value(u"settingViewList").toArray();
    for (const QJsonValue &viewValue : views) {
        const QJsonObject view = viewValue.toObject();
        const QJsonObject setting = view.value(u"setting").toObject();
        const int number = setting.value(u"number").toInt();
        const auto shape = shapeOf(setting);
        // Numbers become quint8 keys below, so anything outside 1 to 255 is skipped rather than
        // wrapped onto another setting.
        if (number < 1 || number > 255 || !shape)
            continue;
        const QString text = memberText(view.value(u"defaultValue"));
        if (view.value(u"type").toString().compare(u"flag", Qt::CaseInsensitive) == 0 &&
            view.contains(u"bit")) {
            const bool set =
                text.toLongLong() != 0 || text.compare(u"true", Qt::CaseInsensitive) == 0;
            // Flags set at bits 0 and 3 give 1 | 8 = 9. A clear flag still creates the entry, so a
            // setting with all its flags off is stored as 0. The mask keeps the shift below the 32
            // bits of the word.
            flagBits[quint8(number)] |= quint32(set) << (view.value(u"bit").toInt() & 31);
            flagShapes[quint8(number)] = shape->kind == KindText ? FlagWord : *shape;
        } else if (!settings.contains(quint8(number))) {
            settings.insert(quint8(number), {*shape, encodeDefault(*shape, text)});
        }
    }
    for (auto it = flagBits.cbegin(); it != flagBits.cend(); ++it) {
        if (settings.contains(it.key()))
            continue;
        const SettingShape shape = flagShapes.value(it.key());
        settings.insert(it.key(), {shape, *encodeValue(shape.kind, Variant(qint64(it.value())))});
    }
    return settings;
}

// maxLength goes into the shape alone; value is not cut to it.
KnownSetting text(const char *value, int maxLength)
{
    return {{KindText, maxLength}, QByteArray(value)};
}

KnownSetting number(quint16 kind, qint64 value)
{
    const QByteArray data = *encodeValue(kind, Variant(value));
    return {{kind, int(data.size())}, data};
}

KnownSettings builtInSettings()
{
    return {
        {1, text("tracking.quorvel.local", 32)},
        {2, number(KindUInt16, 20332)},
        {3, text("internet", 32)},
        {5, text("470913", 6)},
        {10, number(KindUInt16, 30)},  // track period while moving, s
        {11, number(KindUInt16, 600)}, // track period while parked, s
        {12, number(KindUInt8, 15)},   // course change that adds a point, degrees
    };
}

KnownSettings settingsOfType(int type)
{
    QFile file(QStringLiteral(":/descriptions/%1.json").arg(type));
    if (!file.open(QIODevice::ReadOnly))
        return builtInSettings();
    // Broken JSON parses to an empty document, which describes no settings and so also ends in the
    // built-in list.
    const KnownSettings settings = described(QJsonDocument::fromJson(file.readAll()));
    return settings.isEmpty() ? builtInSettings() : settings;
}

QList<Record> factoryRecords(const KnownSettings &settings)
{
    QList<Record> records;
    // QMap iterates in key order, so the records come out by rising setting number.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        records.append({it.key(), it->defaultData});
    return records;
}

} // namespace

QList<Record> fromDescription(const QJsonDocument &description)
{
    return factoryRecords(described(description));
}

QList<Record> builtIn()
{
    return factoryRecords(builtInSettings());
}

QList<Record> forType(int type)
{
    return factoryRecords(settingsOfType(type));
}

SettingLayout layoutForType(int type)
{
    QMap<quint8, SettingShape> shapes;
    const KnownSettings settings = settingsOfType(type);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        shapes.insert(it.key(), it->shape);
    return SettingLayout(shapes);
}

} // namespace DefaultSettings
