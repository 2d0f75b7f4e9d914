#pragma once

#include "ui/ElementHost.h"

#include <QList>
#include <QPair>

// Records what page elements report: hints, commands and the plotted values.
class FakeElementHost : public ElementHost
{
public:
    int language() const override { return languageIndex; }
    void showHint(HintKind kind, const QString &text) override { hints.append({int(kind), text}); }
    void requestCommand(const QString &name) override { commands.append(name); }
    bool isPlotted(const QString &ident) const override { return plotted.contains(ident); }
    void togglePlot(const QString &ident) override
    {
        if (!plotted.removeOne(ident))
            plotted.append(ident);
    }

    int languageIndex = 1;
    QList<QPair<int, QString>> hints;
    QStringList commands;
    QStringList plotted;
};
