#pragma once

#include "settings/SettingsModel.h"

#include <QObject>
#include <QPointer>

class QAction;
class QLineEdit;
class QVariantAnimation;
class TBaseClass;
class TColumnClass;
class TControlClass;
class TElementHost;
class TPortInfo;
class TSettingsPageHost;
class TSpeedButton;
class TTabPanel;

// What an Apply came to: sent, with the number of answers the device owes, or refused with the
// hint that says why.
struct TApplyResult
{
    bool Sent = false;
    int Answers = 0;
    QString Hint;
};

// The settings page: built from the description of the current device's type, it reads the
// device's settings into its editors, validates what the user types, writes the settings back
// in the form the device family expects, and saves and opens them as .cfg files. The password
// box and the device's locks decide what it offers.
class TSettingsPage : public QObject
{
    Q_OBJECT

public:
    // The editors report to `elements`.
    TSettingsPage(TSettingsPageHost &host, TElementHost &elements, QWidget *window);
    ~TSettingsPage() override;

    // --- Widgets -------------------------------------------------------------------------
    QWidget *SettingsPanel = nullptr;
    QWidget *PanelT0 = nullptr; // the left column: tabs, password, tools
    QWidget *PanelT2 = nullptr; // the tab strip
    QWidget *SettingsPasswordPanel = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QWidget *SettingsToolsPanel = nullptr;
    TSpeedButton *btnOpen = nullptr;
    TSpeedButton *btnSave = nullptr;
    TSpeedButton *btnGet = nullptr;
    TSpeedButton *btnSet = nullptr;
    QWidget *T1ScrollBox = nullptr;
    QWidget *PanelT1 = nullptr; // the section columns
    QWidget *LockedPanel = nullptr;
    QAction *act_OpenCFG = nullptr;
    QAction *act_SaveCFG = nullptr;
    QAction *act_GetCFG = nullptr;
    QAction *act_SetCFG = nullptr;

    // --- State ---------------------------------------------------------------------------
    bool FCanShowSettings = false; // a description is built for the current device
    bool FSettingsReady = false;   // the device's settings arrived since the generation was set
    QList<TTabPanel *> SectionTabs;
    // The settings the editors show.
    const SettingsModel &Model() const { return *m_model; }
    const TSettingsErrors &Errors() const { return m_model->errors(); }
    // The four tool actions and their buttons, for the window's language switch and hover.
    QList<QAction *> Actions() const;
    QList<TSpeedButton *> ToolButtons() const;

    // --- Building ------------------------------------------------------------------------
    // Builds the page for device type `type` (empty: clears it) and asks for the settings.
    void ControlsLoadSettings(const QString &type);
    // Re-captions the tabs and editors in the window's language.
    void Retranslate();
    void SettingsPanelResize();

    // --- Reading -------------------------------------------------------------------------
    void act_GetCFGExecute();
    // A generation-1 settings block (the image after Base64): the device password, the editors
    // by setting number, the marks of the settings it did not report.
    void ApplySettingsBlock(const QByteArray &image);
    // The device holds settings: the page shows them instead of the lock notice.
    void ShowSettingsAccess(bool haveSettings);

    // --- Writing -------------------------------------------------------------------------
    TApplyResult act_SetCFGExecute();
    void PasswordEditChange();
    // Applies the current device's locks and the error registry to what the page offers.
    void PasswordChanged();
    void SettingsError(int number, const QString &text);
    // The device answered a settings write.
    void WriteAnswered(bool ok) { Q_EMIT SettingsWritten(ok); }

    // --- Files ---------------------------------------------------------------------------
    void act_SaveCFGExecute();
    void act_OpenCFGExecute();
    // Save and open without the dialogs; both show their outcome as a hint.
    bool SaveConfigFile(const QString &path);
    bool OpenConfigFile(const QString &path);

    // The device reported its settings (the hub: its last sensor).
    void NoteSettingsReported() { Q_EMIT SettingsReported(); }

Q_SIGNALS:
    // A description was built (the editors are new and empty).
    void Loaded();
    void SettingsReported();
    void SettingsWritten(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateForm(QWidget *window);
    QAction *CreateAction(const char *name, int tag);
    TSpeedButton *CreateToolButton(const QString &name, QAction *action);
    QString Tr(const QString &key) const;
    void BuildBlock(const SettingsModel::Block &block, TColumnClass *column);
    void BuildEditor(int row, QWidget *block);
    void FinishLoading();
    void ClearTabs();
    void LayOutColumns();
    void FitToColumn(int height);
    void SlideToolsPanel(int height);
    // The first editor of setting `number`.
    TControlClass *EditorOf(qint32 number) const;
    // Hands the values of an image's records to the editors by the routing, as every value
    // the device reports goes.
    void RouteImage(QByteArrayView image, SettingsModel::Source source);
    void TraceActions();
    // Reports the error on screen, or that the one of `number` was cleared.
    void TraceError(int number);

    TSettingsPageHost &m_host;
    TElementHost &m_elements;
    SettingsModel *m_model;
    QList<QPointer<TControlClass>> m_editors; // by row; none for a view without an editor
    QVariantAnimation *m_toolsSlide = nullptr;
    QList<QPointer<TColumnClass>> m_columns;
    bool m_described = false; // the page holds the editors of a description
    // What the trace last reported, to report changes only.
    QString m_tracedLocks;
    QString m_tracedActions;
};
