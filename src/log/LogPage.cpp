#include "log/LogPage.h"

#include "core/Colors.h"
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "link/DeviceList.h"
#include "log/LogModel.h"
#include "log/LogRows.h"
#include "protocol/ReceivePipeline.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Form;

namespace {

constexpr int TerminalMinimum = 60;
constexpr int TerminalMaximum = 300;

// A mode button lit in green while its mode is on.
void light(QToolButton *button, bool on)
{
    button->setChecked(on);
    QPalette pal = button->parentWidget()->palette();
    if (on)
        pal.setColor(QPalette::ButtonText,
                     Theme::legible(QColor(ElementGreen), pal.color(QPalette::Button)));
    button->setPalette(pal);
}

} // namespace

LogPage::LogPage(ReceivePipeline &pipeline, const DeviceList &devices, QWidget *parent)
    : QWidget(parent)
    , m_pipeline(pipeline)
    , m_devices(devices)
{
    setObjectName(QStringLiteral("LogPanel"));
    auto *layout = bare(new QVBoxLayout(this));
    createToolbar();
    layout->addWidget(m_modes->parentWidget());

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter3"));
    splitter->setChildrenCollapsible(false);
    createList();
    splitter->addWidget(m_list);
    createTerminal();
    splitter->addWidget(m_terminal->parentWidget());
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({400, 80});
    layout->addWidget(splitter, 1);

    // Runs after every chunk and every string sent; the list and the counters catch up once the
    // burst is over, so a fast line costs one redraw instead of one per chunk.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &LogPage::refresh);
    connect(&m_pipeline, &ReceivePipeline::logChanged, m_refresh, qOverload<>(&QTimer::start));
    // Each generation has a log of its own, and its natural mode.
    connect(&m_pipeline, &ReceivePipeline::versionChanged, this, [this](ProtocolVersion version) {
        if (version == Generation1)
            setHexMode(false);
        else if (version == Generation2 || version == Generation3)
            setHexMode(true);
        showLogAgain();
    });
    connect(&m_pipeline, &ReceivePipeline::elected, this, [this] { setFollowing(true); });

    setHexMode(false);
    setShowLineEnds(false);
    setFollowing(true);
}

QToolButton *LogPage::toggle(const QString &name, const QString &text, QWidget *parent, int width)
{
    QToolButton *button = flatButton(name, parent, QSize(width, 24));
    button->setText(text);
    button->setCheckable(true);
    return button;
}

void LogPage::createToolbar()
{
    auto *toolbar = fixedHeight(panel(QStringLiteral("Panel4"), this), 32);
    auto *tools = bare(new QHBoxLayout(toolbar), 4);
    m_modes = panel(QStringLiteral("PanelL1"), toolbar);
    m_followButtons = panel(QStringLiteral("PanelL3"), toolbar);
    m_counters = panel(QStringLiteral("PanelL2"), toolbar);
    for (QWidget *part : {m_modes, m_followButtons, m_counters}) {
        part->setAutoFillBackground(false);
        tools->addWidget(part);
    }
    m_followButtons->setFixedWidth(64);

    auto *modes = bare(new QHBoxLayout(m_modes));
    modes->setSpacing(4);
    m_textButton = toggle(QStringLiteral("btnShowTEXT"), QStringLiteral("Text"), m_modes, 48);
    m_hexButton = toggle(QStringLiteral("btnShowHEX"), QStringLiteral("HEX"), m_modes, 48);
    m_lineEndsButton = toggle(QStringLiteral("btnShowEnter"), QStringLiteral("MODEM"), m_modes, 56);
    connect(m_textButton, &QToolButton::clicked, this, [this] { setHexMode(false); });
    connect(m_hexButton, &QToolButton::clicked, this, [this] { setHexMode(true); });
    connect(m_lineEndsButton, &QToolButton::clicked, this, &LogPage::toggleModemOutput);
    m_received = label(QStringLiteral("InByteCountLabel"), m_modes);
    for (QWidget *button : {m_textButton, m_hexButton, m_lineEndsButton})
        modes->addWidget(button);
    modes->addSpacing(12);
    modes->addWidget(m_received, 1);

    auto *follow = bare(new QHBoxLayout(m_followButtons));
    m_playButton = toggle(QStringLiteral("btnPlay"), QString(), m_followButtons, 28);
    m_pauseButton = toggle(QStringLiteral("btnPause"), QString(), m_followButtons, 28);
    connect(m_playButton, &QToolButton::clicked, this, [this] { setFollowing(true); });
    connect(m_pauseButton, &QToolButton::clicked, this, [this] { setFollowing(false); });
    follow->addWidget(m_playButton);
    follow->addWidget(m_pauseButton);

    auto *right = bare(new QHBoxLayout(m_counters));
    right->setSpacing(4);
    m_sent = label(QStringLiteral("OutByteCountLabel"), m_counters);
    QToolButton *clearButton = flatButton(QStringLiteral("btn_Clear"), m_counters, QSize(80, 24));
    QToolButton *saveButton = flatButton(QStringLiteral("btn_Save"), m_counters, QSize(80, 24));
    connect(clearButton, &QToolButton::clicked, this, &LogPage::clear);
    connect(saveButton, &QToolButton::clicked, this, &LogPage::save);
    right->addWidget(m_sent, 1);
    right->addWidget(clearButton);
    right->addWidget(saveButton);
    applyTheme();
}

void LogPage::createList()
{
    // One column, no headers, fixed row height: the view keeps nothing per row, so millions of
    // records cost only their count.
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("InListView"));
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(LogDelegate::rowHeight(m_list->font()));
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_model = new LogModel(m_pipeline.state(), this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LogDelegate(m_list));
    connect(m_list, &QTableView::clicked, this, [this] { setFollowing(false); });
    connect(m_list, &QTableView::doubleClicked, this, &LogPage::takeSelectedRecord);
}

void LogPage::createTerminal()
{
    auto *panel = Form::panel(QStringLiteral("SendPanel"), this);
    panel->setMinimumHeight(TerminalMinimum);
    panel->setMaximumHeight(TerminalMaximum);
    auto *layout = bare(new QHBoxLayout(panel), 4);
    layout->setSpacing(4);
    m_terminal = new QPlainTextEdit(panel);
    m_terminal->setObjectName(QStringLiteral("SendMemo"));
    m_terminal->setFont(
        QFont(QStringList{QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")}));
    m_terminal->setFrameShape(QFrame::NoFrame);
    QToolButton *send = flatButton(QStringLiteral("btn_Send"), panel, QSize(96, 28));
    connect(send, &QToolButton::clicked, this, &LogPage::sendTerminalText);
    layout->addWidget(m_terminal, 1);
    layout->addWidget(send, 0, Qt::AlignTop);
}

bool LogPage::terminalHeightAllowed(int height)
{
    return height >= TerminalMinimum && height <= TerminalMaximum;
}

void LogPage::setLanguage(int language)
{
    m_language = language;
}

void LogPage::applyTheme()
{
    const QColor text = Theme::current().text;
    m_pauseButton->setIcon(Icons::icon(QStringLiteral("I_PAUSE"), 16, text));
    m_playButton->setIcon(Icons::icon(QStringLiteral("I_PLAY"), 16, text));
}

void LogPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int half = qMax(0, (width() - m_followButtons->width()) / 2);
    m_modes->setFixedWidth(half);
    m_counters->setFixedWidth(half);
}

void LogPage::refresh()
{
    const ReceiveState &state = m_pipeline.state();
    if (m_following) {
        m_model->setRowCount(int(state.shownLog->size()));
        const int last = m_model->rowCount() - 1;
        if (last >= 0) {
            m_list->setCurrentIndex(m_model->index(last));
            m_list->scrollTo(m_model->index(last));
        }
    }
    const QLocale locale;
    m_received->setText(translate(m_language, QStringLiteral("InByteCount")) +
                        QStringLiteral(": ") + locale.toString(state.bytesReceived));
    m_sent->setText(translate(m_language, QStringLiteral("OutByteCount")) + QStringLiteral(": ") +
                    locale.toString(state.bytesSent));
}

void LogPage::showLogAgain()
{
    m_model->setRowCount(0);
    m_model->setRowCount(int(m_pipeline.state().shownLog->size()));
    m_list->viewport()->update();
}

void LogPage::setFollowing(bool follow)
{
    if (follow) {
        m_model->setRowCount(int(m_pipeline.state().shownLog->size()));
        const int last = m_model->rowCount() - 1;
        if (last >= 0) {
            m_list->setCurrentIndex(m_model->index(last));
            if (last > 0)
                m_list->scrollTo(m_model->index(last));
        }
    }
    m_list->viewport()->update();
    m_following = follow;
    m_playButton->setChecked(follow);
    m_pauseButton->setChecked(!follow);
}

void LogPage::setHexMode(bool hex)
{
    m_hex = hex;
    light(m_hexButton, hex);
    light(m_textButton, !hex);
    m_model->setTextMode(m_hex, m_showLineEnds);
    m_list->viewport()->update();
}

void LogPage::setShowLineEnds(bool show)
{
    m_showLineEnds = show;
    light(m_lineEndsButton, show);
    m_model->setTextMode(m_hex, m_showLineEnds);
    m_list->viewport()->update();
}

void LogPage::clear()
{
    m_pipeline.clear();
    setFollowing(true);
}

QString LogPage::proposedFileName() const
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    const Device *device = m_devices.current();
    const QString name = device ? device->name() : QString();
    return name + u' ' + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           now.time().toString(timeFormat.trimmed()).replace(u':', u'-') + u' ' +
           Process::buildStamp();
}

bool LogPage::saveTo(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Each row as the list shows it; the data keeps the device's own bytes.
    const ReceiveState &state = m_pipeline.state();
    for (const Packet &packet : std::as_const(*state.shownLog)) {
        const QString line = LogRows::timeText(packet) + u'\t' +
                             LogRows::dataText(state.buffer, packet, m_hex, LogRows::Use::File) +
                             QStringLiteral("\r\n");
        file.write(line.toLatin1());
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void LogPage::save()
{
    if (!m_devices.current())
        return;
    const QString path =
        FileDialogs::askSave(window(), FileDialogs::SaveKind::Log, proposedFileName());
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        Q_EMIT hint(0, error);
}

void LogPage::sendTerminalText()
{
    if (Device *device = m_devices.current())
        device->send(toAnsi(m_terminal->toPlainText() + QStringLiteral("\r\n")));
}

void LogPage::toggleModemOutput()
{
    Device *device = m_devices.current();
    if (!device) {
        m_lineEndsButton->setChecked(m_showLineEnds);
        return;
    }
    setShowLineEnds(!m_showLineEnds);
    device->send(m_modemOutput ? ">D 9;0\r\n" : ">D 9;1\r\n");
    m_modemOutput = !m_modemOutput;
}

void LogPage::takeSelectedRecord()
{
    const ReceiveState &state = m_pipeline.state();
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || current.row() >= state.shownLog->size()) {
        m_terminal->clear();
        return;
    }
    m_terminal->setPlainText(LogRows::dataText(state.buffer, state.shownLog->at(current.row()),
                                               m_hex, LogRows::Use::Terminal));
}
