// A device description as the configuration service delivers it: parsed (never beyond the bounds
// of what a description may hold), its texts taken, and the settings built from it filled from
// an image, each edited and checked, and composed again.
#include "settings/SettingsDescription.h"
#include "settings/SettingsImage.h"
#include "settings/SettingsModel.h"

#include <QJsonArray>

#include <cstdint>

namespace {

// An image with a record for every setting number, of lengths 0 to 6, for the rows of whatever
// the description declares to take.
const QByteArray &everySetting()
{
    static const QByteArray image = [] {
        QList<SettingsImage::Record> records;
        for (int number = 0; number < 256; ++number)
            records.append({quint8(number), QByteArray("\x81\x02\x43\x04\xF5\x06", number % 7)});
        return SettingsImage::compose(records);
    }();
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonObject> description = SettingsDescription::parse(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!description)
        return 0;
    if (description->value(u"settingViewList").toArray().size() >
        SettingsDescription::MostSettingViews)
        __builtin_trap(); // a description past its bounds was taken
    SettingsDescription::translations(*description);
    SettingsModel settings;
    settings.load(*description);
    settings.readImage(everySetting(), SettingsModel::Source::Device);
    for (int row = 0; row < settings.rowCount(); ++row) {
        settings.setEdited(row, Variant(QStringLiteral("\x1b 11 22 33 44 55 66")));
        settings.validationError(row, Variant(qint64(-1)));
    }
    settings.changedValues();
    settings.compose();
    settings.applyPlan(QStringLiteral("206"), QStringLiteral("470913"));
    settings.applyPlan(QStringLiteral("250"), QStringLiteral("470913"));
    return 0;
}
