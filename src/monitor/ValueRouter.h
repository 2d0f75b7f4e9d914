#pragma once

#include "core/Common.h"
#include "core/Variant.h"
#include "monitor/ValueHistory.h"
#include "ui/ElementIndex.h"

#include <QRgb>

#include <array>
#include <unordered_map>

class QWidget;
class Element;
class ElementHost;

// Named value routing: whoever has a value names the element that shows it; the router finds
// that element under its root and hands the value over. Display items show it in the colour
// given, setting editors take it as read. It also adds the display items and search results
// the decoders discover at run time.
class ValueRouter
{
public:
    // Elements are looked up under `root`; those the router makes report to `host`.
    ValueRouter(QWidget &root, ElementHost &host);

    // The element named `name` under `parent`: a shallower one before a deeper one, an earlier
    // child before a later one. Sections and display items count, and setting editors.
    Element *find(const QWidget *parent, const QString &name) const;
    Element *find(const QString &name) const { return find(&m_root, name); }

    // From now on, every number a display item takes joins `history` under the item's identifier,
    // at the time `decodingTime` holds then (the receive pipeline's, of the chunk being decoded).
    void keepHistory(ValueHistory &history, const Timestamp &decodingTime);

    // Hands a value to the element `name` (ignoring letter case); true when a display item or a
    // setting editor took it.
    bool route(const QString &name, const Variant &value, const QString &alternate, QRgb color);

    // Makes sure a display item `ident` exists. When no element carries the identifier and the
    // section `section` exists, a new auto-hiding item captioned `caption` is added at its end.
    // True when a display item with the identifier exists afterwards.
    bool ensureDisplayItem(const QString &ident, const QString &section, const QString &caption);
    void setItemCaption(const QString &ident, const QString &caption);
    void setItemUnits(const QString &ident, const QString &units);
    // The hub's search list: removes the listed sensors from the section "SensorResult"; false
    // when the section does not exist.
    bool clearSensorResults();
    // Adds a text element `ident` captioned `caption` to the "SensorResult" section.
    void addSensorResult(const QString &ident, const QString &caption);

    // Every display item and setting editor under `root` loses its value.
    static void clearValues(QWidget *root);
    // Marks every value under `root` as no longer refreshed.
    static void markStale(QWidget *root);

private:
    // Remembers where names were routed. The decoders route the same few hundred names over
    // and over, mostly string literals: a slot keyed by the name's text buffer answers those
    // without hashing, and a name built afresh each time is found by its text. Each slot keeps its
    // name alive, so an equal buffer means an equal name. Adding, renaming or removing an element
    // makes it forget everything.
    class RouteCache
    {
    public:
        struct Route
        {
            Element *element = nullptr;
            ValueHistory::Series *series = nullptr; // the element's, once it took a number
        };

        template <typename Lookup>
        Route &find(const QString &name, Lookup lookup)
        {
            const quint64 generation = ElementIndex::instance().generation();
            if (generation != m_generation) {
                m_slots.fill({});
                m_byText.clear();
                m_generation = generation;
            }
            // Fibonacci hashing spreads the buffers' addresses, which lie close together.
            const quint64 address = quintptr(name.constData());
            Slot &slot = m_slots[(address * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits)];
            if (!slot.route || slot.name.constData() != name.constData() ||
                slot.name.size() != name.size()) {
                auto it = m_byText.find(name);
                if (it == m_byText.end())
                    it = m_byText.emplace(name, Route{lookup(name)}).first;
                slot = {name, &it->second};
            }
            return *slot.route;
        }

    private:
        static constexpr int SlotBits = 10;
        struct Slot
        {
            QString name;
            Route *route = nullptr; // a node of m_byText, which stays where it is
        };
        std::array<Slot, 1 << SlotBits> m_slots;
        std::unordered_map<QString, Route> m_byText;
        quint64 m_generation = 0;
    };

    RouteCache::Route &cachedRoute(const QString &name)
    {
        return m_cache.find(name, [this](const QString &ident) { return find(ident); });
    }
    void record(RouteCache::Route &route, const Variant &value);

    QWidget &m_root;
    ElementHost &m_host;
    RouteCache m_cache;
    ValueHistory *m_history = nullptr;
    const Timestamp *m_decodingTime = nullptr;
    // The last decoding time converted: a chunk brings many values at one time.
    Timestamp m_convertedTime = -1;
    qint64 m_convertedMs = 0;
};
