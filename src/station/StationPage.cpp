/*
 * Shows the station's terminals in a table with a line of counts above it. The model's signals
 * drive the page: when rows change or arrive, showSummary counts the sessions afresh, so no tally
 * is kept that could drift from the table. A change of language goes to the model first and then
 * to the summary.
 */
#include "station/StationPage.h"

#include "core/WindowContext.h"
#include "i18n/Dictionary.h"
#include "station/Station.h"
#include "station/StationSession.h"
#include "station/StationTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QTableView>
#include <QVBoxLayout>

// The page keeps references to the station and the context, so both must outlive it.
StationPage::StationPage(Station &station, WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_context(context)
    , m_model(new StationTableModel(station, context.language(), this))
    , m_summary(new QLabel(this))
    , m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("StationPage"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    // The summary follows the table, as often as it is refreshed.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &StationPage::showSummary);
    // New rows do not raise dataChanged, so they need a connection of their own.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &StationPage::showSummary);
    connect(&context, &WindowContext::languageChanged, this, &StationPage::retranslate);
    showSummary();
}

QString StationPage::summary() const
{
    const int language = m_context.language();
    // Being a sorted map, it keeps the parts in a steady order, by untranslated state. States no
    // session is in do not appear.
    QMap<QString, int> byState;
    const QList<StationSession *> sessions = m_station.sessions();
    for (const StationSession *session : sessions)
        ++byState[session->row().state];
    QStringList parts;
    for (auto it = byState.cbegin(); it != byState.cend(); ++it)
        parts.append(QStringLiteral("%1 %2")
                         .arg(it.value())
                         .arg(translate(language, QStringLiteral("StationState_") + it.key())));
    return translate(language, QStringLiteral("StationSummary"))
        .arg(sessions.size())
        .arg(parts.join(QStringLiteral(", ")));
}

void StationPage::retranslate(int language)
{
    m_model->setLanguage(language);
    // The summary reads its language from m_context, not from the argument.
    showSummary();
}

void StationPage::showSummary()
{
    m_summary->setText(summary());
}
