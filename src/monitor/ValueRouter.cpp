/*
 * Carries decoded values to the elements that show them, by name. A route goes through the cache
 * to an element, which takes the value if it is a display item or a setting editor; numbers taken
 * by display items also go to the history once keepHistory has been called. The remaining methods
 * create, caption, clear or delete elements under the same root.
 */
#include "monitor/ValueRouter.h"

#include "settings/SettingEditors.h"
#include "ui/Elements.h"

ValueRouter::ValueRouter(QWidget &root, ElementHost &host)
    : m_root(root)
    , m_host(host)
{
}

Element *ValueRouter::find(const QWidget *parent, const QString &name) const
{
    return ElementIndex::instance().find(parent, name,
                                         {ElementKind::String, ElementKind::Integer,
                                          ElementKind::Flag, ElementKind::List, ElementKind::Item,
                                          ElementKind::Caption});
}

void ValueRouter::keepHistory(ValueHistory &history, const Timestamp &decodingTime)
{
    // Both are kept as pointers and must outlive their use here; the time is read anew for every
    // number recorded.
    m_history = &history;
    m_decodingTime = &decodingTime;
}

bool ValueRouter::route(const QString &name, const Variant &value, const QString &alternate,
                        QRgb color)
{
    // A name without an element is cached too, so repeating it costs no new search until the
    // element index changes.
    RouteCache::Route &route = cachedRoute(name);
    Element *element = route.element;
    if (!element)
        return false;
    if (element->kind() == ElementKind::Item) {
        element->setColor(QColor::fromRgb(color));
        element->setValue(value);
        element->setAlternate(Variant(alternate));
        if (m_history)
            record(route, value);
        return true;
    }
    // Editors take the value alone: colour and alternate text are not used, and nothing is
    // recorded.
    if (asSettingEditor(element)) {
        element->setValue(value);
        return true;
    }
    return false;
}

void ValueRouter::record(RouteCache::Route &route, const Variant &value)
{
    double number = 0;
    if (!value.toNumber(number))
        return;
    // Looked up once and then kept in the cached route, so the history must leave its series where
    // they are.
    if (!route.series)
        route.series = &m_history->series(route.element->ident());
    // The conversion is repeated only when the decoding time changes, so all values of one chunk
    // share a timestamp.
    if (*m_decodingTime != m_convertedTime) {
        m_convertedTime = *m_decodingTime;
        m_convertedMs = msecsSinceEpoch(m_convertedTime);
    }
    m_history->append(*route.series, m_convertedMs, number);
}

bool ValueRouter::ensureDisplayItem(const QString &ident, const QString &section,
                                    const QString &caption)
{
    // An identifier already used by another kind of element gives false, and no second element is
    // made.
    if (Element *element = cachedRoute(ident).element)
        return element->kind() == ElementKind::Item;
    Element *holder = find(section);
    if (!holder || holder->kind() != ElementKind::Caption)
        return false;
    auto *item = new DisplayItem(holder->body(), m_host);
    item->setIdent(ident);
    item->setAutoHide(true);
    item->setCaption(caption);
    // A child added to a parent that is already visible stays hidden until it is shown.
    item->show();
    holder->relayout();
    return true;
}

void ValueRouter::setItemCaption(const QString &ident, const QString &caption)
{
    // The decoders repeat the caption with every value: only a new one is drawn.
    if (Element *element = cachedRoute(ident).element)
        element->setCaption(caption);
}

void ValueRouter::setItemUnits(const QString &ident, const QString &units)
{
    Element *element = cachedRoute(ident).element;
    // The kind check is what makes the cast valid.
    if (element && element->kind() == ElementKind::Item)
        static_cast<DisplayItem *>(element)->setUnits(units);
}

bool ValueRouter::clearSensorResults()
{
    Element *section = find(QStringLiteral("SensorResult"));
    if (!section || section->kind() != ElementKind::Caption)
        return false;
    // A copy of the list: deleting a child takes it out of the body's own.
    const QList<Element *> listed =
        section->body()->findChildren<Element *>(Qt::FindDirectChildrenOnly);
    for (Element *element : listed) {
        // Only text elements are removed; anything else in the section stays.
        if (element->kind() == ElementKind::String)
            delete element;
    }
    section->updateHeight();
    return true;
}

void ValueRouter::addSensorResult(const QString &ident, const QString &caption)
{
    Element *section = find(QStringLiteral("SensorResult"));
    if (!section || section->kind() != ElementKind::Caption)
        return;
    auto *sensor = new TextEditor(section->body(), m_host);
    sensor->setIdent(ident);
    sensor->setMaximum(Variant(255));
    sensor->setMinimum(Variant(-1));
    sensor->setCaption(caption);
    sensor->show();
    sensor->updateHeight();
}

void ValueRouter::markStale(QWidget *root)
{
    for (DisplayItem *item : root->findChildren<DisplayItem *>())
        item->setStale(true);
}

void ValueRouter::clearValues(QWidget *root)
{
    // Works on the elements directly, not through route, so clearing leaves no trace in the
    // history.
    for (Element *element : root->findChildren<Element *>()) {
        if (element->kind() == ElementKind::Item)
            element->setValue(Variant());
        else if (SettingEditor *editor = asSettingEditor(element))
            editor->clearValue();
    }
}
