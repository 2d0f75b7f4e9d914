/*
 * Keeps hints, commands and plotted names in lists a test can read, the hints arriving through a
 * signal of the context it owns.
 */
#pragma once

#include "ui/ElementHost.h"

#include <QList>
#include <QPair>

// Records what page elements report: hints, commands and the plotted values.
class FakeElementHost : public ElementHost
{
public:
    FakeElementHost()
    {
        QObject::connect(&m_context, &WindowContext::hintRequested,
                         [this](HintKind kind, const QString &text) {
                             hints.append({int(kind), text});
                         });
    }
    WindowContext &context() const override { return m_context; }
    // Back to English, with nothing reported.
    void forget()
    {
        // The language is set before the lists are cleared, so a hint raised by the change would
        // be dropped as well.
        m_context.setLanguage(1);
        hints.clear();
        commands.clear();
        plotted.clear();
    }
    void requestCommand(const QString &name) override { commands.append(name); }
    bool isPlotted(const QString &ident) const override { return plotted.contains(ident); }
    void togglePlot(const QString &ident) override
    {
        // removeOne() returns false when the name is absent, and only then is it added.
        if (!plotted.removeOne(ident))
            plotted.append(ident);
    }

    QList<QPair<int, QString>> hints;
    QStringList commands;
    QStringList plotted;

private:
    // Mutable because the const context() returns a non-const reference.
    mutable WindowContext m_context{1};
};
