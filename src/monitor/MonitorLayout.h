#pragma once

#include <QHash>
#include <QString>

class QDomElement;
class QWidget;
class ElementHost;

// Builds page elements from the monitoring layout document: panels of columns, sections, items
// and separators, each named by its identifier and captioned in the current language.
class MonitorLayout
{
public:
    // `panels` maps the lower-case panel names the layout may fill to their widgets; the
    // elements made report to `host`.
    MonitorLayout(QHash<QString, QWidget *> panels, ElementHost &host)
        : m_panels(std::move(panels))
        , m_host(host)
    {
    }

    // Fills the panels from the XML text; false (with the parser's message in `error`) when the
    // text is no well-formed layout, in which case nothing is built.
    bool build(const QByteArray &xml, QString *error) const;

private:
    void buildChildren(const QDomElement &node, QWidget *container) const;
    QString tr(const QString &key) const;
    QHash<QString, QWidget *> m_panels;
    ElementHost &m_host;
};
