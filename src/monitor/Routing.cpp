// Named value routing: whoever has a value hands it to the window with the element's
// identifier; the window finds the element and sets it.
#include "core/Trace.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "protocol/ReceivePipeline.h"
#include "settings/SettingEditors.h"
#include "shell/MainWindow.h"
#include "ui/ElementIndex.h"
#include "ui/Elements.h"

namespace {

// The mask drops the alpha byte and the padding keeps six digits: 0xFF00A0FF becomes #00A0FF.
QString colorText(QRgb color)
{
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The methods below get both items and section captions through this lookup, so those kinds have
// to stay in the list.
TBaseClass *TMF::VisualFind(const QWidget *parent, const QString &name) const
{
    return TElementIndex::Instance().Find(parent, name,
                                          {TElementKind::String, TElementKind::Integer,
                                           TElementKind::Flag, TElementKind::List,
                                           TElementKind::Item, TElementKind::Caption});
}

// Checks all direct children before going into any of them, so with a repeated number a direct
// child wins over an editor nested in an earlier sibling. Gives null when no editor has the
// number.
TBaseClass *TMF::VisualFind(const QWidget *parent, qint32 number) const
{
    // Editors by setting number: rare enough for a walk, in the same search order.
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (TControlClass *editor = AsSettingEditor(child); editor && editor->FSetting == number)
            return editor;
    }
    for (QWidget *child : children) {
        if (TBaseClass *found = VisualFind(child, number))
            return found;
    }
    return nullptr;
}

// Returns true only when an item or a setting editor took the value. While the pipeline's version
// is still vtDetect nothing is routed and the result is false. Items also take the colour and the
// alternate text; editors take the value alone.
bool TMF::VisualSetValue(const QString &name, const Variant &value, const QString &alternate,
                         QRgb color)
{
    bool hit = false;
    if (m_pipeline->version() != vtDetect) {
        if (TPortInfo *device = Q()) {
            // The name is folded first, so the literals compared with it must stay in lower case.
            // A device identifier is stored in the port information and then still looked up as an
            // element, so it can be shown on the page too.
            const QString folded = foldAsciiCase(name);
            if (folded == u"_deviceid")
                device->SetDeviceName(value.toString());
            else if (folded == u"_devicetype")
                device->SetDeviceVer(value.toString());
            else if (folded == u"_softversion")
                device->SetDeviceSOFT(value.toString());
            else if (folded == u"_deviceimei")
                device->SetDeviceIMEI(value.toString());
        }
        TBaseClass *element = m_routeCache->Find(
            name, [this](const QString &ident) { return VisualFind(this, ident); });
        if (element) {
            if (element->Kind() == TElementKind::Item) {
                element->SetColor(QColor::fromRgb(color));
                element->SetValue(value);
                element->FValueAlter = Variant(alternate);
                hit = true;
            } else if (AsSettingEditor(element)) {
                element->SetValue(value);
                hit = true;
            }
        }
    }
    // Written for misses as well, with hit telling them apart.
    if (Trace::enabled())
        Trace::write({{QStringLiteral("t"), QStringLiteral("value")},
                      {QStringLiteral("ident"), name},
                      {QStringLiteral("text"), value.toString()},
                      {QStringLiteral("color"), colorText(color)},
                      {QStringLiteral("alt"), alternate},
                      {QStringLiteral("hit"), hit}});
    return hit;
}

// True means that an item with this identifier exists on return. One already there keeps its
// caption and section; an identifier held by another kind of element gives false, as does a
// section that is missing or is not a caption.
bool TMF::EnsureDisplayItem(const QString &ident, const QString &section, const QString &newCaption)
{
    if (TBaseClass *element = VisualFind(this, ident))
        return element->Kind() == TElementKind::Item;
    TBaseClass *holder = VisualFind(this, section);
    if (!holder || holder->Kind() != TElementKind::Caption)
        return false;
    auto *item = new TItemClass(holder->FBody);
    item->AssignIdent(ident);
    item->AssignAutoHide(true);
    item->AssignCaption(newCaption);
    // Qt leaves a child added to an already visible parent hidden until it is shown.
    item->show();
    holder->Relayout();
    return true;
}

// Works on whichever kind of element the lookup finds; an unknown identifier is ignored.
void TMF::SetItemCaption(const QString &ident, const QString &caption)
{
    if (TBaseClass *element = VisualFind(this, ident)) {
        element->AssignCaption(caption);
        element->update();
    }
}

void TMF::SetItemUnits(const QString &ident, const QString &units)
{
    TBaseClass *element = VisualFind(this, ident);
    // The kind check is what makes the cast below valid. FUnits is a plain field, so the repaint
    // has to be requested separately.
    if (element && element->Kind() == TElementKind::Item) {
        static_cast<TItemClass *>(element)->FUnits = units;
        element->update();
    }
}

// Deletes only the string elements directly in the section's body; other kinds stay. False means
// that there is no such caption section.
bool TMF::ClearSensorResults()
{
    TBaseClass *section = VisualFind(this, QStringLiteral("SensorResult"));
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

// Does not look for an element that already has the identifier, so a second call with the same one
// adds a second element. Without the section nothing is added.
void TMF::AddSensorResult(const QString &ident, const QString &caption)
{
    TBaseClass *section = VisualFind(this, QStringLiteral("SensorResult"));
    if (!section || section->Kind() != TElementKind::Caption)
        return;
    auto *sensor = new TStringClass(section->FBody);
    sensor->AssignIdent(ident);
    sensor->FMax = Variant(255);
    sensor->FMin = Variant(-1);
    sensor->AssignCaption(caption);
    sensor->show();
    sensor->UpdateHeight();
}

// Reaches elements at every depth below the control, but not the control itself. Items are given
// an empty value and setting editors clear themselves; other elements keep what they show.
void TMF::ClearControlsRecursive(QWidget *control)
{
    for (TBaseClass *element : control->findChildren<TBaseClass *>()) {
        if (element->Kind() == TElementKind::Item)
            element->SetValue(Variant());
        else if (TControlClass *editor = AsSettingEditor(element))
            editor->ClearValue();
    }
}
