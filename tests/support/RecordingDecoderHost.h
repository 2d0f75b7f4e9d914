#pragma once

#include "core/Colors.h"
#include "protocol/DecoderHost.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

// A window stand-in for the protocol decoders. It writes down everything a decoder does, in
// order, as short texts that tests compare:
//   a value         ident=text {alternate} [red|grey|white]   (Empty shows as <empty>;
//                                                              green and no alternate are left out)
//   a hint          hint<kind> text
//   the type query  type query
//   output 0        out <0|1>
//   settings        settings <image bytes in hex> | settings reported | saved | not saved
// It also keeps the sections the "layout" has and the display items in them.
class RecordingDecoderHost : public DecoderHost
{
public:
    struct Item
    {
        QString section;
        QString caption;
        QString units;
    };

    RecordingDecoderHost()
    {
        QObject::connect(&m_context, &WindowContext::hintRequested,
                         [this](HintKind kind, const QString &text) {
                             events.append(QStringLiteral("hint%1 %2").arg(int(kind)).arg(text));
                         });
    }

    QStringList events;
    QSet<QString> sections;
    QHash<QString, Item> items;
    Device *device = nullptr;
    // Runs when the type query is sent, as the send path would log it.
    std::function<void()> onTypeQuery;

    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override
    {
        QString event =
            name + u'=' + (value.isEmpty() ? QStringLiteral("<empty>") : value.toString());
        if (!alternate.isEmpty())
            event += QStringLiteral(" {") + alternate + u'}';
        if (color != ElementGreen)
            event += QStringLiteral(" [") + colorName(color) + u']';
        events.append(event);
        return items.contains(name);
    }
    WindowContext &context() const override { return m_context; }
    Device *currentDevice() const override { return device; }
    void askDeviceType() override
    {
        events.append(QStringLiteral("type query"));
        if (onTypeQuery)
            onTypeQuery();
    }
    bool setOutput0State(bool value) override
    {
        events.append(value ? QStringLiteral("out 1") : QStringLiteral("out 0"));
        return true;
    }
    bool ensureDisplayItem(const QString &ident, const QString &section,
                           const QString &newCaption) override
    {
        if (items.contains(ident))
            return true;
        if (!sections.contains(section))
            return false;
        items.insert(ident, {section, newCaption, QString()});
        return true;
    }
    void setItemCaption(const QString &ident, const QString &caption) override
    {
        if (items.contains(ident))
            items[ident].caption = caption;
    }
    void setItemUnits(const QString &ident, const QString &units) override
    {
        if (items.contains(ident))
            items[ident].units = units;
    }
    bool clearSensorResults() override
    {
        events.append(QStringLiteral("clear results"));
        if (!sections.contains(SensorResult))
            return false;
        items.removeIf([](const auto &item) { return item.value().section == SensorResult; });
        return true;
    }
    void addSensorResult(const QString &ident, const QString &caption) override
    {
        items.insert(ident, {SensorResult, caption, QString()});
    }
    void takeSettingsBlock(const QByteArray &image) override
    {
        events.append(QStringLiteral("settings ") + QString::fromLatin1(image.toHex(' ')));
    }
    void settingsReported() override { events.append(QStringLiteral("settings reported")); }
    void locksChanged() override { events.append(QStringLiteral("locks changed")); }
    void settingsWritten(bool saved) override
    {
        events.append(saved ? QStringLiteral("saved") : QStringLiteral("not saved"));
    }

    static inline const QString SensorResult = QStringLiteral("SensorResult");

private:
    static QString colorName(QRgb color)
    {
        switch (color) {
        case ElementRed:
            return QStringLiteral("red");
        case ElementGrey:
            return QStringLiteral("grey");
        case ElementWhite:
            return QStringLiteral("white");
        default:
            return QString::number(color, 16);
        }
    }

    mutable WindowContext m_context{1};
};
