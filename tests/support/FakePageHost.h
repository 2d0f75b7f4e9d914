#pragma once

#include "monitor/ValueRouter.h"
#include "settings/SettingsPageHost.h"
#include "ui/ElementHost.h"

#include <QStringList>
#include <QWidget>

// The window as the settings page sees it, without one: values reach the page's editors through
// a router over `root`, the error panel and the hints are written down, commands are noted and
// never run.
class FakePageHost : public SettingsPageHost, public ElementHost
{
public:
    explicit FakePageHost(QWidget &root)
        : m_root(root)
        , m_router(root, *this)
    {
        QObject::connect(&m_context, &WindowContext::hintRequested,
                         [this](HintKind, const QString &text) { hints.append(text); });
    }

    WindowContext &context() const override { return m_context; }
    void hideHint() override { errorPanel.clear(); }
    void showErrorPanel(const QString &text) override { errorPanel = text; }
    Device *currentDevice() const override { return device; }
    CommandOutcome runCommand(const QString &name) override
    {
        commands.append(name);
        return CommandOutcome::Ran;
    }
    bool routeValue(const QString &name, const Variant &value, const QString &alternate,
                    QRgb color) override
    {
        return m_router.route(name, value, alternate, color);
    }
    Element *findElement(const QWidget *parent, const QString &name) const override
    {
        return m_router.find(parent, name);
    }
    QWidget *dialogParent() override { return &m_root; }
    void requestCommand(const QString &name) override { commands.append(name); }
    bool isPlotted(const QString &) const override { return false; }
    void togglePlot(const QString &) override {}

    Device *device = nullptr;
    QString errorPanel;
    QStringList hints;
    QStringList commands;

private:
    QWidget &m_root;
    mutable WindowContext m_context{1};
    mutable ValueRouter m_router;
};
