/*
 * Lays out three buttons that do no work themselves: each click is passed on as a signal,
 * themeChosen with true for dark and false for light, or hubToGeneration1, and whoever is
 * connected acts on it.
 */
#include "shell/ServicePage.h"

#include "ui/FormHelpers.h"

using namespace Form;

ServicePage::ServicePage(const WindowContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FuelPanel"));
    auto *layout = bare(new QHBoxLayout(this), 12);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Appends each button to the row as it is made, so the order of the calls below is the order
    // on the page.
    const auto button = [this, &context, layout](const char *name, const char *key) {
        auto *result = captioned(flatButton(QString::fromLatin1(name), this), context,
                                 QString::fromLatin1(key));
        layout->addWidget(result);
        return result;
    };
    connect(button("Service_ServiceThemeDark", "ServiceThemeDark"), &QToolButton::clicked, this,
            [this] { Q_EMIT themeChosen(true); });
    connect(button("Service_ServiceThemeLight", "ServiceThemeLight"), &QToolButton::clicked, this,
            [this] { Q_EMIT themeChosen(false); });
    connect(button("Service_ServiceHubMaster", "ServiceHubMaster"), &QToolButton::clicked, this,
            &ServicePage::hubToGeneration1);
}
