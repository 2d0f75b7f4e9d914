#include "monitor/ValueRouter.h"

#include "settings/SettingEditors.h"
#include "ui/Elements.h"

ValueRouter::ValueRouter(QWidget &root, TElementHost &host)
    : m_root(root)
    , m_host(host)
{
}

TBaseClass *ValueRouter::find(const QWidget *parent, const QString &name) const
{
    return TElementIndex::Instance().Find(parent, name,
                                          {TElementKind::String, TElementKind::Integer,
                                           TElementKind::Flag, TElementKind::List,
                                           TElementKind::Item, TElementKind::Caption});
}

bool ValueRouter::route(const QString &name, const Variant &value, const QString &alternate,
                        QRgb color)
{
    TBaseClass *element = m_cache.find(name, [this](const QString &ident) { return find(ident); });
    if (!element)
        return false;
    if (element->Kind() == TElementKind::Item) {
        element->SetColor(QColor::fromRgb(color));
        element->SetValue(value);
        element->FValueAlter = Variant(alternate);
        return true;
    }
    if (AsSettingEditor(element)) {
        element->SetValue(value);
        return true;
    }
    return false;
}

bool ValueRouter::ensureDisplayItem(const QString &ident, const QString &section,
                                    const QString &caption)
{
    if (TBaseClass *element = find(ident))
        return element->Kind() == TElementKind::Item;
    TBaseClass *holder = find(section);
    if (!holder || holder->Kind() != TElementKind::Caption)
        return false;
    auto *item = new TItemClass(holder->FBody, m_host);
    item->AssignIdent(ident);
    item->AssignAutoHide(true);
    item->AssignCaption(caption);
    item->show();
    holder->Relayout();
    return true;
}

void ValueRouter::setItemCaption(const QString &ident, const QString &caption)
{
    if (TBaseClass *element = find(ident)) {
        element->AssignCaption(caption);
        element->update();
    }
}

void ValueRouter::setItemUnits(const QString &ident, const QString &units)
{
    TBaseClass *element = find(ident);
    if (element && element->Kind() == TElementKind::Item) {
        static_cast<TItemClass *>(element)->FUnits = units;
        element->update();
    }
}

bool ValueRouter::clearSensorResults()
{
    TBaseClass *section = find(QStringLiteral("SensorResult"));
    if (!section || section->Kind() != TElementKind::Caption)
        return false;
    // A copy of the list: deleting a child takes it out of the body's own.
    const QList<TBaseClass *> listed =
        section->FBody->findChildren<TBaseClass *>(Qt::FindDirectChildrenOnly);
    for (TBaseClass *element : listed) {
        if (element->Kind() == TElementKind::String)
            delete element;
    }
    section->UpdateHeight();
    return true;
}

void ValueRouter::addSensorResult(const QString &ident, const QString &caption)
{
    TBaseClass *section = find(QStringLiteral("SensorResult"));
    if (!section || section->Kind() != TElementKind::Caption)
        return;
    auto *sensor = new TStringClass(section->FBody, m_host);
    sensor->AssignIdent(ident);
    sensor->FMax = Variant(255);
    sensor->FMin = Variant(-1);
    sensor->AssignCaption(caption);
    sensor->show();
    sensor->UpdateHeight();
}

void ValueRouter::clearValues(QWidget *root)
{
    for (TBaseClass *element : root->findChildren<TBaseClass *>()) {
        if (element->Kind() == TElementKind::Item)
            element->SetValue(Variant());
        else if (TControlClass *editor = AsSettingEditor(element))
            editor->ClearValue();
    }
}
