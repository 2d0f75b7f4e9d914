// The data log page: the traffic list, its display modes and the one-line terminal.
#include "core/Process.h"
#include "i18n/Dictionary.h"
#include "link/PortInfo.h"
#include "log/LogModel.h"
#include "log/LogRows.h"
#include "protocol/ReceivePipeline.h"
#include "shell/MainWindow.h"
#include "ui/FileDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

using namespace Form;

// Builds the page from the top down: the toolbar, then a splitter with the traffic list above the
// terminal. The two outer toolbar panels get no width here; LogPanelResize() shares out what the
// middle one leaves.
void TMF::CreateLogPage()
{
    LogPanel = panel(QStringLiteral("LogPanel"), this);
    LogPanel->setAutoFillBackground(false);
    auto *layout = bare(new QVBoxLayout(LogPanel));

    auto *toolbar = fixedHeight(panel(QStringLiteral("Panel4"), LogPanel), 32);
    auto *tools = bare(new QHBoxLayout(toolbar), 4);
    PanelL1 = panel(QStringLiteral("PanelL1"), toolbar);
    PanelL3 = panel(QStringLiteral("PanelL3"), toolbar);
    PanelL2 = panel(QStringLiteral("PanelL2"), toolbar);
    for (QWidget *part : {PanelL1, PanelL3, PanelL2})
        part->setAutoFillBackground(false);
    PanelL3->setFixedWidth(64);

    auto *modes = bare(new QHBoxLayout(PanelL1));
    modes->setSpacing(4);
    btnShowTEXT = flatButton(QStringLiteral("btnShowTEXT"), PanelL1, QSize(48, 24));
    btnShowHEX = flatButton(QStringLiteral("btnShowHEX"), PanelL1, QSize(48, 24));
    btnShowEnter = flatButton(QStringLiteral("btnShowEnter"), PanelL1, QSize(56, 24));
    btnShowTEXT->setText(QStringLiteral("Text"));
    btnShowHEX->setText(QStringLiteral("HEX"));
    btnShowEnter->setText(QStringLiteral("MODEM"));
    // No button group links Text and HEX. A click flips just the button clicked, and SetHEX() then
    // sets both, so clicking the active one leaves it pressed.
    for (QToolButton *toggle : {btnShowTEXT, btnShowHEX, btnShowEnter})
        toggle->setCheckable(true);
    // The setters call setChecked() themselves; that emits toggled but not clicked, so they do not
    // call themselves again.
    connect(btnShowTEXT, &QToolButton::clicked, this, [this] { SetHEX(false); });
    connect(btnShowHEX, &QToolButton::clicked, this, [this] { SetHEX(true); });
    connect(btnShowEnter, &QToolButton::clicked, this, &TMF::btnShowEnterClick);
    modes->addWidget(btnShowTEXT);
    modes->addWidget(btnShowHEX);
    modes->addWidget(btnShowEnter);
    InByteCountLabel = label(QStringLiteral("InByteCountLabel"), PanelL1);
    modes->addSpacing(12);
    modes->addWidget(InByteCountLabel, 1);

    auto *follow = bare(new QHBoxLayout(PanelL3));
    btnPlay = flatButton(QStringLiteral("btnPlay"), PanelL3, QSize(28, 24));
    btnPause = flatButton(QStringLiteral("btnPause"), PanelL3, QSize(28, 24));
    btnPlay->setCheckable(true);
    btnPause->setCheckable(true);
    connect(btnPlay, &QToolButton::clicked, this, [this] { SetFollow(true); });
    connect(btnPause, &QToolButton::clicked, this, [this] { SetFollow(false); });
    follow->addWidget(btnPlay);
    follow->addWidget(btnPause);

    auto *right = bare(new QHBoxLayout(PanelL2));
    right->setSpacing(4);
    OutByteCountLabel = label(QStringLiteral("OutByteCountLabel"), PanelL2);
    btn_Clear = flatButton(QStringLiteral("btn_Clear"), PanelL2, QSize(80, 24));
    btn_Save = flatButton(QStringLiteral("btn_Save"), PanelL2, QSize(80, 24));
    connect(btn_Clear, &QToolButton::clicked, this, &TMF::act_ClearExecute);
    connect(btn_Save, &QToolButton::clicked, this, &TMF::act_SaveExecute);
    right->addWidget(OutByteCountLabel, 1);
    right->addWidget(btn_Clear);
    right->addWidget(btn_Save);

    tools->addWidget(PanelL1);
    tools->addWidget(PanelL3);
    tools->addWidget(PanelL2);
    layout->addWidget(toolbar);

    Splitter3 = new QSplitter(Qt::Vertical, LogPanel);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter3->setChildrenCollapsible(false);
    // One column, no headers, fixed row height: the view keeps nothing per row, so millions of
    // records cost only their count.
    InListView = new QTableView(Splitter3);
    InListView->setObjectName(QStringLiteral("InListView"));
    InListView->horizontalHeader()->hide();
    InListView->verticalHeader()->hide();
    InListView->horizontalHeader()->setStretchLastSection(true);
    InListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    InListView->verticalHeader()->setDefaultSectionSize(
        TLogDelegate::RowHeight(InListView->font()));
    InListView->setShowGrid(false);
    InListView->setWordWrap(false);
    InListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InListView->setSelectionMode(QAbstractItemView::SingleSelection);
    InListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    InListView->setFrameShape(QFrame::NoFrame);
    InListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list grows only when it is told to: RefreshLog() and SetFollow() pass the log's size to
    // the model.
    LogModel = new TLogModel(Receive(), this);
    InListView->setModel(LogModel);
    InListView->setItemDelegate(new TLogDelegate(InListView));
    // Choosing a row pauses the list, or the next refresh would move the selection to the newest
    // record.
    connect(InListView, &QTableView::clicked, this, [this] { SetFollow(false); });
    connect(InListView, &QTableView::doubleClicked, this, &TMF::InListViewDblClick);

    // The terminal: between 60 and 300 pixels high.
    SendPanel = panel(QStringLiteral("SendPanel"), Splitter3);
    SendPanel->setMinimumHeight(60);
    SendPanel->setMaximumHeight(300);
    auto *send = bare(new QHBoxLayout(SendPanel), 4);
    send->setSpacing(4);
    SendMemo = new QPlainTextEdit(SendPanel);
    SendMemo->setObjectName(QStringLiteral("SendMemo"));
    SendMemo->setFont(
        QFont(QStringList{QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")}));
    SendMemo->setFrameShape(QFrame::NoFrame);
    btn_Send = flatButton(QStringLiteral("btn_Send"), SendPanel, QSize(96, 28));
    connect(btn_Send, &QToolButton::clicked, this, &TMF::btn_SendClick);
    send->addWidget(SendMemo, 1);
    send->addWidget(btn_Send, 0, Qt::AlignTop);
    // Added height goes to the list. The sizes below act as proportions, 400 to 80, within the
    // terminal's height limits.
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setSizes({400, 80});
    layout->addWidget(Splitter3, 1);
    LogPanel->installEventFilter(this);

    m_logRefresh = new QTimer(this);
    m_logRefresh->setSingleShot(true);
    // With an interval of 0 the timer fires once the event loop has dealt with what is already
    // waiting.
    m_logRefresh->setInterval(0);
    connect(m_logRefresh, &QTimer::timeout, this, &TMF::RefreshLog);
}

void TMF::LogChange()
{
    // Runs after every chunk and every string sent; the list and the counters catch up once the
    // burst is over, so a fast line costs one redraw instead of one per chunk.
    if (!m_logRefresh->isActive())
        m_logRefresh->start();
}

// The counters move on even while the list is paused. The row count does not, so a paused list
// stays where it is until SetFollow(true) catches up.
void TMF::RefreshLog()
{
    if (FFollow) {
        LogModel->SetRowCount(int(Receive().ShownLog->size()));
        // Taken from the model after its count is set; an empty log gives -1 and nothing is
        // selected.
        const int last = LogModel->rowCount() - 1;
        if (last >= 0) {
            InListView->setCurrentIndex(LogModel->index(last));
            InListView->scrollTo(LogModel->index(last));
        }
    }
    const QLocale locale;
    InByteCountLabel->setText(Tr(QStringLiteral("InByteCount")) + QStringLiteral(": ") +
                              locale.toString(Receive().BytesReceived));
    OutByteCountLabel->setText(Tr(QStringLiteral("OutByteCount")) + QStringLiteral(": ") +
                               locale.toString(Receive().BytesSent));
}

// Following catches up at once instead of waiting for RefreshLog(), which runs only after new
// traffic and would leave a quiet line's list behind. Pausing leaves the row count alone.
void TMF::SetFollow(bool follow)
{
    if (follow) {
        LogModel->SetRowCount(int(Receive().ShownLog->size()));
        const int last = LogModel->rowCount() - 1;
        if (last >= 0) {
            InListView->setCurrentIndex(LogModel->index(last));
            // A single row needs no scrolling.
            if (last > 0)
                InListView->scrollTo(LogModel->index(last));
        }
    }
    InListView->viewport()->update();
    FFollow = follow;
    btnPlay->setChecked(follow);
    btnPause->setChecked(!follow);
}

void TMF::SetHEX(bool value)
{
    FHEX = value;
    btnShowHEX->setChecked(value);
    btnShowTEXT->setChecked(!value);
    const auto accent = [](QToolButton *button, bool on) {
        // Starting from the parent's palette, not the button's own, is what removes the green when
        // the mode is switched off.
        QPalette pal = button->parentWidget()->palette();
        if (on)
            pal.setColor(QPalette::ButtonText, QColor(ElementGreen));
        button->setPalette(pal);
    };
    accent(btnShowHEX, value);
    accent(btnShowTEXT, !value);
    // The model takes both display flags together, so this method and SetShowEnter() each pass on
    // the other's current value.
    LogModel->SetTextMode(FHEX, FShowEnter);
    InListView->viewport()->update();
}

// Changes the display only; telling the device is left to btnShowEnterClick().
void TMF::SetShowEnter(bool showEnter)
{
    btnShowEnter->setChecked(showEnter);
    QPalette pal = btnShowEnter->parentWidget()->palette();
    if (showEnter)
        pal.setColor(QPalette::ButtonText, QColor(ElementGreen));
    btnShowEnter->setPalette(pal);
    FShowEnter = showEnter;
    LogModel->SetTextMode(FHEX, FShowEnter);
    InListView->viewport()->update();
}

void TMF::act_ClearExecute()
{
    m_pipeline->clear();
    // A paused list would keep its old row count after the clear, so following is resumed to take
    // over the log's new size at once.
    SetFollow(true);
}

QString TMF::ProposedLogName() const
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format may hold the time zone sign t, which a time without a date cannot fill.
    // Dropping it can leave a double or trailing space. HH:mm:ss t becomes HH:mm:ss, and 14:05:09
    // then becomes 14-05-09, since Windows allows no colon in a file name.
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    const QString name = Q() ? Q()->DeviceName() : QString();
    return name + u' ' + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           now.time().toString(timeFormat.trimmed()).replace(u':', u'-') + u' ' +
           Process::BuildStamp();
}

// The error must not be null; it is set only when false is returned. The file takes the list's
// current mode, text or HEX.
bool TMF::SaveLogTo(const QString &path, QString *error) const
{
    // The rows go to a temporary file that replaces the target in commit(), so a failed save
    // leaves an existing log as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Each row as the list shows it; the data keeps the device's own bytes.
    for (const TPacket &packet : std::as_const(*m_pipeline->state().ShownLog)) {
        const QString line =
            LogRows::TimeText(packet) + u'\t' +
            LogRows::DataText(m_pipeline->state().Buffer, packet, FHEX, LogRows::Use::File) +
            QStringLiteral("\r\n");
        // Latin-1 writes one byte per character up to U+00FF: é goes out as E9, where UTF-8 would
        // write C3 A9. The result is not checked, because QSaveFile remembers a failed write and
        // commit() then fails.
        file.write(line.toLatin1());
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void TMF::act_SaveExecute()
{
    if (!Q())
        return;
    const QString path = FileDialogs::AskSave(this, FileDialogs::SaveKind::Log, ProposedLogName());
    // A cancelled dialog gives an empty path and ends the save without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveLogTo(path, &error))
        MainHintShow(0, error);
}

void TMF::btn_SendClick()
{
    TPortInfo *device = Q();
    if (!device)
        return;
    // The line end is added here, so an empty terminal still sends CR LF.
    device->SendAnsiString(ToAnsi(SendMemo->toPlainText() + QStringLiteral("\r\n")));
}

// Switches the display mode and the device's output together, each by its own flag. With both
// flags false, a click sets FShowEnter, sends the command ending in 1 and sets FModemOutput; the
// next click undoes all three.
void TMF::btnShowEnterClick()
{
    TPortInfo *device = Q();
    if (!device) {
        // The checkable button has already flipped when the click arrives, so without a device it
        // is put back to the mode in force.
        btnShowEnter->setChecked(FShowEnter);
        return;
    }
    SetShowEnter(!FShowEnter);
    if (FModemOutput) {
        device->SendAnsiString(">D 9;0\r\n");
        FModemOutput = false;
    } else {
        device->SendAnsiString(">D 9;1\r\n");
        FModemOutput = true;
    }
}

void TMF::InListViewDblClick()
{
    const QModelIndex current = InListView->currentIndex();
    // A paused list can show more rows than the log still holds, and at() must not be called past
    // its end. The terminal is emptied then.
    if (!current.isValid() || current.row() >= Receive().ShownLog->size()) {
        SendMemo->clear();
        return;
    }
    SendMemo->setPlainText(LogRows::DataText(
        Receive().Buffer, Receive().ShownLog->at(current.row()), FHEX, LogRows::Use::Terminal));
}

// Gives both outer panels the same width, which keeps PanelL3 in the middle: at 800 pixels each
// gets (800 - 64) / 2 = 368. A page narrower than PanelL3 would give a negative width, hence the
// lower bound of 0.
void TMF::LogPanelResize()
{
    const int half = (LogPanel->width() - PanelL3->width()) / 2;
    PanelL1->setFixedWidth(qMax(0, half));
    PanelL2->setFixedWidth(qMax(0, half));
}
