/*
 * Turns the layout's XML into widgets inside panels that already exist. build() parses the whole
 * text and checks its root element before it creates anything, then pairs each child of the root
 * with a panel by name. buildChildren() walks the elements in document order and calls itself for
 * sections and columns, whose bodies become the containers of what is nested in them. Captions are
 * translated while building, in the language the host's context reports at that moment.
 */
#include "monitor/MonitorLayout.h"

#include "i18n/Dictionary.h"
#include "settings/SettingEditors.h"
#include "ui/ElementHost.h"
#include "ui/Elements.h"

#include <QDomDocument>

namespace {

// Attribute names compare without regard to letter case; a missing one reads as empty.
QString attribute(const QDomElement &node, const QString &name)
{
    // Goes through the attributes one by one because the lookup by name in QDom is case-sensitive.
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attr = attributes.item(i).toAttr();
        if (attr.name().compare(name, Qt::CaseInsensitive) == 0)
            return attr.value();
    }
    return QString();
}

// Only the integer 1 switches auto-hide on.
bool hideFlag(const QDomElement &node)
{
    // A missing attribute or a word such as "true" fails to convert and leaves auto-hide off; " 1
    // " counts, as spaces are trimmed.
    bool ok = false;
    return attribute(node, QStringLiteral("hide")).trimmed().toInt(&ok) == 1 && ok;
}

} // namespace

bool MonitorLayout::build(const QByteArray &xml, QString *error) const
{
    QDomDocument document;
    QString message;
    int line = 0;
    if (!document.setContent(xml, &message, &line)) {
        if (error)
            *error = QStringLiteral("%1 (line %2)").arg(message).arg(line);
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName().compare(QStringLiteral("root"), Qt::CaseInsensitive) != 0) {
        if (error)
            *error = QStringLiteral("no <root> element");
        return false;
    }
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // Lowered to match the keys of m_panels, so "Left" finds "left". A name without a panel is
        // skipped with all it contains, and build() still succeeds.
        const QString name = attribute(child, QStringLiteral("name")).toLower();
        if (QWidget *panel = m_panels.value(name))
            buildChildren(child, panel);
    }
    return true;
}

QString MonitorLayout::tr(const QString &key) const
{
    return translate(m_host.context().language(), key);
}

void MonitorLayout::buildChildren(const QDomElement &node, QWidget *container) const
{
    // Steps over elements only, so comments and text between them are ignored. A tag none of the
    // branches knows is skipped together with its children.
    for (QDomElement child = node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString kind = child.tagName().toLower();
        const QString ident = attribute(child, QStringLiteral("ident"));
        const QString units = attribute(child, QStringLiteral("units"));
        if (kind == u"section") {
            auto *section = new Section(container, m_host);
            section->setIdent(ident);
            section->setIcon(attribute(child, QStringLiteral("ico")));
            section->setCaptionKey(ident);
            section->setAutoHide(hideFlag(child));
            bool ok = false;
            // Missing, 0 or not a number leaves the section as it is; 1 makes it single and
            // flipped; another number, such as 2, makes it single only.
            const int single = attribute(child, QStringLiteral("single")).trimmed().toInt(&ok);
            if (ok && single != 0) {
                section->setSingle(true);
                if (single == 1)
                    section->setFlipped(true);
            }
            // The children go into the body, not the section itself, and are built before the
            // section is shown.
            buildChildren(child, section->body());
            section->show();
        } else if (kind == u"column") {
            auto *column = new Column(container, m_host);
            column->setIdent(ident);
            column->setEqualHeights(true);
            column->setAutoHide(hideFlag(child));
            buildChildren(child, column->body());
            // In Qt a child added to a parent that is already visible stays hidden until shown,
            // hence the show() on each element.
            column->show();
        } else if (kind == u"item") {
            auto *item = new DisplayItem(container, m_host);
            item->setIdent(ident);
            // The units are handed over as a key, while the caption is already translated.
            item->setUnitsKey(units);
            item->setAutoHide(hideFlag(child));
            item->setCaption(tr(ident));
            item->show();
        } else if (kind == u"integer" || kind == u"string" || kind == u"boolean" ||
                   kind == u"list") {
            // Only "integer" has an editor of its own; the other three kinds share TextEditor. The
            // cast gives both branches of the conditional one pointer type.
            SettingEditor *editor =
                kind == u"integer"
                    ? static_cast<SettingEditor *>(new IntegerEditor(container, m_host))
                    : new TextEditor(container, m_host);
            editor->setIdent(ident);
            // An integer's units are passed on as written in the layout; for the other kinds they
            // are a key to translate.
            editor->setUnits(kind == u"integer" ? units : tr(units));
            editor->setCaption(tr(ident));
            editor->show();
        } else if (kind == u"separator") {
            (new Separator(container, m_host))->show();
        }
    }
}
