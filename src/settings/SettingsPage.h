#pragma once

#include "settings/PendingEdits.h"
#include "settings/SettingsComparison.h"
#include "settings/SettingsModel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class QVariantAnimation;
class Element;
class Column;
class SettingEditor;
class ElementHost;
class Device;
class SettingsPageHost;
class SpeedButton;
class Section;
class SectionTab;
class SettingsFinder;
class SettingsBackup;
class SettingsWriteTracker;

// What an Apply came to: sent, with the number of answers the device owes, or refused with the
// hint that says why.
struct ApplyResult
{
    bool sent = false;
    int answers = 0;
    QString hint;
};

// How a comparison of the page with other settings names them, which of theirs count, and what
// taking them is called.
struct Comparison
{
    QString title;
    QString otherSide; // the caption of their column
    QString same;      // the summary when nothing differs
    QString take;      // the button that takes their values
    // A setting only one side holds is a difference too (a file may hold a few); settings kept
    // whole lack only the password, which is none.
    bool oneSided = true;
};

// The settings page: built from the description of the current device's type, it reads the
// device's settings into its editors, validates what the user types, writes the settings back
// in the form the device family expects, and saves and opens them as .cfg files. The password
// box and the device's locks decide what it offers.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    // The editors report to `elements`.
    SettingsPage(SettingsPageHost &host, ElementHost &elements, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // A description is built for the current device.
    bool canShow() const { return m_canShow; }
    // The device's settings arrived since the generation was set.
    bool settingsReady() const { return m_settingsReady; }
    // A new generation: the settings shown are no longer the device's.
    void forgetSettings();
    // Asks for the device's settings unless they arrived or a read asked for them moments ago.
    void readSettingsUnlessAsked();
    // The tabs of the sections, in order.
    const QList<SectionTab *> &tabs() const { return m_tabs; }
    // The editor of the setting named `alias`, or nullptr.
    SettingEditor *editor(const QString &alias) const;
    // The editors take input: the device is not write-locked.
    bool editable() const;
    void setPassword(const QString &password);
    QAction *openAction() const { return m_openAction; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *readAction() const { return m_readAction; }
    QAction *applyAction() const { return m_applyAction; }
    QAction *compareAction() const { return m_compareAction; }
    QAction *exportAction() const { return m_exportAction; }
    // History…: shown only where a journal is kept, which answers it.
    QAction *historyAction() const { return m_historyAction; }
    SettingsFinder *finder() const { return m_finder; }
    // The settings the editors show.
    const SettingsModel &model() const { return *m_model; }
    const SettingsErrors &errors() const { return m_model->errors(); }
    // The four tool actions and their buttons, for the window's language switch and hover.
    QList<QAction *> toolActions() const;
    QList<SpeedButton *> toolButtons() const;

    // --- Building ------------------------------------------------------------------------
    // Builds the page for device type `type` (empty: clears it) and asks for the settings.
    void build(const QString &type);
    // Re-captions the tabs and editors in the window's language.
    void retranslate();
    // The tab list as wide as the user dragged it (kept across sessions), else a third of the
    // page; the editors keep their room either way.
    void fitTabList();
    // Repaints the tabs and the editors' labels in the current theme.
    void applyTheme();

    // --- Reading -------------------------------------------------------------------------
    void readSettings();
    // A generation-1 settings block (the image after Base64): the device password, the editors
    // by setting number, the marks of the settings it did not report.
    void applySettingsBlock(const QByteArray &image);
    // The device holds settings: the page shows them instead of the lock notice.
    void showSettingsAccess(bool haveSettings);

    // --- Writing -------------------------------------------------------------------------
    // Apply keeps the settings as read in `backup` before it writes; without one it just writes.
    void setBackup(SettingsBackup *backup) { m_backup = backup; }
    // What the terminal holds as far as the page knows: the image it last reported, or what it
    // took since; empty before it reported any.
    QByteArray heldImage() const { return m_heldImage; }
    // Whether Apply still has to keep the settings as read: Settled when they were kept, or the
    // user chose to write without.
    enum class Backup
    {
        Required,
        Settled,
    };
    // Writes nothing, and says why, when a required backup cannot be kept.
    ApplyResult applySettings(Backup backup = Backup::Required);
    void passwordEdited();
    // Applies the current device's locks and the error registry to what the page offers.
    void applyLocks();
    // The device answered a settings write: once it took all of it, what was written is what it
    // holds, and the marks of the changes go; with the read-back on, its settings are read again
    // and compared with what was written.
    void writeAnswered(bool ok);
    bool readsBack() const;
    void setReadsBack(bool on);

    // --- Changes ---------------------------------------------------------------------------
    // What an Apply changes now, in page order.
    QList<SettingDifference> pendingChanges() const;
    // The Apply button: lists the changes and writes when the user confirms.
    void confirmApply();

    // --- Unwritten edits ----------------------------------------------------------------
    // What was typed is not lost with the page: when the terminal goes (or another is chosen)
    // it is kept, and offered back once the terminal returns and its settings are read.
    // How many settings were typed and not written.
    int unwrittenCount() const;
    // The terminal told more of who it is (its IMEI may come after its settings).
    void followIdentity();
    // Puts the edits kept for this terminal back as changes, with the password typed.
    void restoreKeptEdits();
    // Lets the edits kept for this terminal go.
    void discardKeptEdits();
    // Puts the values of `image` on the page as changes, written only by Apply; how many differ
    // from the page's, or nullopt when the page takes no edits (none built, or locked).
    std::optional<int> loadAsChanges(const QByteArray &image);

    // --- Files ---------------------------------------------------------------------------
    // True once saved; false when the user cancels or the file cannot be written.
    bool saveSettingsFile();
    void openSettingsFile();
    // Save and open without the dialogs; both show their outcome as a hint. A path ending in
    // .json or .csv saves the readable document instead of the .cfg.
    bool saveFile(const QString &path);
    bool openFile(const QString &path);
    // How the page differs from a .cfg file (the page's values first, then the file's),
    // without taking the file's values; nullopt, with a hint, when the file gives no image.
    std::optional<QList<SettingDifference>> compareWithFile(const QString &path);
    // How the page differs from `image` (the page's values first).
    QList<SettingDifference> differencesFrom(const QByteArray &image, bool oneSided) const;
    // Lets the user choose a file and shows how the page differs from it.
    void compareWithChosenFile();
    void showComparison(const QString &path);
    // Shows how the page differs from `image`; `take` runs once the user takes its values.
    void compareWithImage(const QByteArray &image, const Comparison &comparison,
                          const std::function<void()> &take);
    void exportSettingsFile();

    // --- Search ----------------------------------------------------------------------------
    void focusFind();
    // Brings the editor of `row` into view on its tab and puts the cursor in it.
    void showRow(int row);

    // The device reported its settings (the hub: its last sensor).
    void noteSettingsReported();

Q_SIGNALS:
    // A description was built (the editors are new and empty).
    void built();
    void settingsReported();
    void settingsWritten(bool ok);
    // The read-back after a write: `same` when the device holds what was written, else
    // `detail` says what differs.
    void writeVerified(bool same, const QString &detail);
    // The terminal reported its settings: `image`, which heldImage() now gives.
    void settingsRead(const QByteArray &image);
    // An Apply is about to write: pendingChanges() and heldImage() tell what it changes and what
    // it replaces.
    void writing();
    // The terminal answered every part of the write; `taken` when it refused none.
    void writeEnded(bool taken);
    void fileOpened(const QString &path);
    void fileSaved(const QString &path);
    // The page speaks the window's language anew.
    void retranslated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fitHeader();

    QSplitter *m_splitter = nullptr;
    QDateTime m_readAt;     // when the terminal last reported the settings on show
    int m_tabListWidth = 0; // as the user dragged it; 0: a third of the page
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerLayout = nullptr;
    QWidget *m_headerTools = nullptr; // read-back, compare, export
    QWidget *m_leftColumn = nullptr;  // the left column: tabs, password, tools
    QWidget *m_tabStrip = nullptr;    // the tab strip
    QWidget *m_passwordPanel = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QWidget *m_toolsPanel = nullptr;
    SpeedButton *m_openButton = nullptr;
    SpeedButton *m_saveButton = nullptr;
    SpeedButton *m_readButton = nullptr;
    SpeedButton *m_applyButton = nullptr;
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_columnsPanel = nullptr; // the section columns
    QWidget *m_lockedPanel = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_readAction = nullptr;
    QAction *m_applyAction = nullptr;
    QAction *m_compareAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_historyAction = nullptr;
    SettingsFinder *m_finder = nullptr;
    QToolButton *m_compareButton = nullptr;
    QToolButton *m_exportButton = nullptr;

    bool m_canShow = false;       // a description is built for the current device
    bool m_settingsReady = false; // the device's settings arrived since the generation was set
    QElapsedTimer m_readAsked;    // since the read that is still unanswered; invalid: none
    QList<SectionTab *> m_tabs;

    void createForm();
    QWidget *createHeader(QWidget *parent);
    // The bar that offers back what was typed for this terminal and not written.
    QWidget *createRestoreBar(QWidget *parent);
    void retranslateHeader();
    // Marks the changed editors and counts them on their tabs, once per pass of the event loop.
    void queueChangeMarks();
    void markChanges();
    // The image of a .cfg file; nullopt, with a hint, when it gives none.
    std::optional<QByteArray> readFileImage(const QString &path);
    // The name a saved file starts with: the device's, or "settings".
    QString proposedFileName() const;
    QAction *createAction(const char *name);
    SpeedButton *createToolButton(const QString &name, QAction *action);
    QString translated(const QString &key) const;
    // The caption of `block` in `column`, its editors to be built into it.
    Section *buildCaption(const SettingsModel::Block &block, Column *column);
    void buildEditor(int row, QWidget *block);
    void finishBuilding();
    // Builds blocks of the page for a while; then again later, until all are built.
    void buildSomeBlocks(int building);
    // The settings arrived: the page holds this terminal's, and what was kept for it is offered.
    void settingsArrived();
    void keepUnwrittenEdits();
    void offerKeptEdits();
    void clearTabs();
    void layOutColumns();
    void fitToColumn(int height);
    void slideToolsPanel(int height);
    // The first editor of setting `number`.
    SettingEditor *editorOf(qint32 number) const;
    // Asks the device for its settings.
    void askSettings();
    // The terminal holds `image` now.
    void noteHeld(const QByteArray &image);
    // Keeps the settings as read in the backup; true when they are kept or there is no backup.
    bool keepBackup(QString *reason);
    // Types `values` (by alias) into their editors, as the user would; how many had one.
    int editValues(const QList<std::pair<QString, Variant>> &values);
    // Hands the values of an image's records to the editors by the routing, as every value
    // the device reports goes.
    void routeImage(QByteArrayView image, SettingsModel::Source source);
    void traceActions();
    // Shows the validation error of setting `number` on its editors and the red panel, or that
    // it was cleared.
    void showSettingsError(int number);
    // Reports the error on screen, or that the one of `number` was cleared.
    void traceError(int number);

    SettingsPageHost &m_host;
    ElementHost &m_elements;
    SettingsModel *m_model;
    SettingsWriteTracker *m_write;            // the last Apply, to its answers and its read-back
    QList<QPointer<SettingEditor>> m_editors; // by row; none for a view without an editor
    QVariantAnimation *m_toolsSlide = nullptr;
    QList<QPointer<Column>> m_columns;
    bool m_described = false; // the page holds the editors of a description
    int m_building = 0;       // counts the builds begun: a later one ends an earlier one
    // The blocks still to build, and how far the first of them is.
    struct UnbuiltBlock
    {
        int section = 0;
        int block = 0;
        qsizetype row = 0;
        Section *caption = nullptr;
    };
    QList<UnbuiltBlock> m_unbuilt;
    // The terminal whose settings are on the page, and the edits kept for terminals that went.
    struct Subject
    {
        QString imei;
        QString port;
        QString type;
    };
    std::optional<Subject> m_subject;
    PendingEditsStore m_kept;
    QWidget *m_restoreBar = nullptr;
    QLabel *m_restoreText = nullptr;
    SettingsBackup *m_backup = nullptr;
    QByteArray m_heldImage;
    QCheckBox *m_readBackBox = nullptr;
    bool m_changeMarksQueued = false;
    // What the trace last reported, to report changes only.
    QString m_tracedLocks;
    QString m_tracedActions;
};
