// A settings image as a terminal reports it or a .cfg file holds it (the image in Base64): read
// into the settings of a generation-1 terminal and of the hub, and composed again.
#include "settings/SettingsDescription.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsModel.h"

#include <QDate>

#include <cstdint>

namespace {

// The device types whose settings the image is read into, and their embedded descriptions, read
// once: a generation-1 terminal and the hub.
const QList<std::pair<QString, QJsonObject>> &devices()
{
    static const QList<std::pair<QString, QJsonObject>> list = [] {
        QList<std::pair<QString, QJsonObject>> result;
        for (const QString &type : {QStringLiteral("206"), QStringLiteral("250")})
            result.append({type, *SettingsDescription::choose(type, QString(), QDate())});
        return result;
    }();
    return list;
}

// The image read as a device's (with its password) or as a file's, and an Apply composed.
void read(QByteArrayView image, SettingsModel::Source source)
{
    for (const auto &[type, description] : devices()) {
        SettingsModel settings;
        settings.load(description);
        settings.imageValues(image);
        settings.readImage(image, source);
        settings.applyPlan(type, QStringLiteral("470913"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsImage::headerIsValid(input);
    for (const SettingsImage::Record &record : SettingsImage::parse(input)) {
        for (quint16 kind : {2, 3, 16, 17, 18, 19, 256})
            SettingsImage::decodeValue(kind, record.data);
    }
    SettingsModel::FileError error;
    if (const std::optional<QByteArray> image = SettingsModel::configImage(input, &error))
        read(*image, SettingsModel::Source::File);
    else
        read(input, SettingsModel::Source::Device);
    return 0;
}
