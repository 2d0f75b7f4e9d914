#pragma once

#include "core/HintKind.h"
#include "log/LogModel.h"
#include "log/TerminalHistory.h"

#include <QWidget>

class DeviceList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTimer;
class QToolButton;
class QLabel;
class PacketView;
class ReceivePipeline;

// The data log page: the traffic of the run as a list (text or hex, following the newest
// record or held still), its byte counters, saving it as text, and a terminal that writes a
// line to the current device.
class LogPage : public QWidget
{
    Q_OBJECT

public:
    LogPage(ReceivePipeline &pipeline, const DeviceList &devices, QWidget *parent = nullptr);

    bool following() const { return m_following; }
    bool hexMode() const { return m_hex; }
    bool showsLineEnds() const { return m_showLineEnds; }
    void setFollowing(bool follow);
    void setHexMode(bool hex);
    void setShowLineEnds(bool show);
    // The page's texts and counters speak `language`.
    void setLanguage(int language);
    // The play and pause icons take the theme's text colour.
    void applyTheme();

    // Forgets the log (the pipeline's records too) and follows again.
    void clear();
    // Asks where to save the log, then saves it.
    void save();
    // Writes the shown log as text; false with the system's message when it cannot.
    bool saveTo(const QString &path, QString *error) const;
    QString proposedFileName() const;
    // Writes the terminal's text and a line end to the current device.
    void sendTerminalText();
    // The MODEM button: line ends shown or not, and the device's modem output switched.
    void toggleModemOutput();
    // The device's modem output is taken as off again.
    void forgetModemOutput() { m_modemOutput = false; }
    // Copies the selected record into the terminal.
    void takeSelectedRecord();
    // One received packet chosen: shows what it means beside the list; else nothing.
    void showSelectedPacket();
    PacketView *packetView() const { return m_packetView; }
    // Selects the next (or previous) record whose text holds what the find box holds.
    bool findNext(bool backwards = false);
    // Lists only the records of the direction and, with "only matches", the text asked for.
    void applyFilter();
    // The selected rows as text, one line each, for the clipboard.
    QString selectedRowsText() const;
    void copySelectedRows() const;
    // Puts the keyboard in the find box.
    void focusFind();
    // The terminal's height limits, in pixels.
    static bool terminalHeightAllowed(int height);

Q_SIGNALS:
    void hint(HintKind kind, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolbar();
    void createList();
    void createFindBar();
    void createTerminal();
    // The user scrolled: away from the end holds the list still, back at the end follows.
    void followScrolling(int value);
    // Wide enough for the longest record taken in, so a long row scrolls instead of being cut.
    void widenForRecords();
    void retranslate();
    // Catches the list and the counters up with the log, once per burst of changes.
    void refresh();
    void showLogAgain();
    QToolButton *toggle(const QString &name, const QString &text, QWidget *parent, int width);

    ReceivePipeline &m_pipeline;
    const DeviceList &m_devices;
    LogModel *m_model = nullptr;
    QTableView *m_list = nullptr;
    PacketView *m_packetView = nullptr;
    QPlainTextEdit *m_terminal = nullptr;
    QToolButton *m_sendButton = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_terminalPanel = nullptr;
    QWidget *m_modes = nullptr;
    QWidget *m_followButtons = nullptr;
    QWidget *m_counters = nullptr;
    QToolButton *m_textButton = nullptr;
    QToolButton *m_hexButton = nullptr;
    QToolButton *m_lineEndsButton = nullptr;
    QToolButton *m_playButton = nullptr;
    QToolButton *m_pauseButton = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QLabel *m_received = nullptr;
    QLabel *m_sent = nullptr;
    QTimer *m_refresh = nullptr;
    QLineEdit *m_find = nullptr;
    QComboBox *m_direction = nullptr;
    QCheckBox *m_onlyMatches = nullptr;
    TerminalHistory m_history;
    qsizetype m_measured = 0;  // records looked at for their width
    qint64 m_widestRecord = 0; // bytes
    bool m_scrollingToEnd = false;
    int m_language = 0;
    bool m_following = true;
    bool m_hex = false;
    bool m_showLineEnds = false;
    bool m_modemOutput = false;
};
