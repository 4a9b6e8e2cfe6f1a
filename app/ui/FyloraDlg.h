#pragma once

// The main window. It holds every setting of a conversion in its controls, checks
// what the user types, enables the controls that depend on a check box or a radio
// button, and after each change restarts one of the refresh timers. The stages that
// the timers post recompute the previews and the lists from the controls' present
// state; the dialog keeps no copy of the settings.

#include "FileListModel.h"
#include "OrderDlg.h"
#include "RefreshTimers.h"
#include "RememberedState.h"
#include "StartArguments.h"

#include "engine/ConvertSettings.h"
#include "engine/ElementOrder.h"
#include "engine/NameRecord.h"
#include "engine/RenameSession.h"
#include "platform/types.h"

#include <QDialog>
#include <QItemSelection>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unordered_set>

class CStructView;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class RenameObserver;
struct RuleSet;

namespace Ui {
class MainDlg;
}

class CFyloraDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFyloraDlg(QWidget* parent = nullptr);
    ~CFyloraDlg() override;

    // Appends text (CP932) to the status log and scrolls it into view.
    void AddStatusLine(const CString& text);

    // The settings as the controls hold them now, read through the CP932 codec.
    ConvertSettings ReadSettings() const;

    // Opens what the program was started on (FyloraDlgStart.cpp): a folder as the
    // target folder, files as their folder with only them listed, with the picker's
    // checks and messages; nothing at all changes for a start on nothing.
    void OpenStartTarget(const StartTarget& target);

protected:
    // Drops Enter and Esc on their way to the dialog or any of its controls, so that
    // neither ends the dialog nor reaches an edit box or the list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs the stage that a timer posted.
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Keeps the window's size and place and the recent folders for the next run.
    void done(int result) override;

private:
    void AddAboutMenu();
    void SetUpEditBoxes();
    void SetUpFileList();
    void ConnectControls();

    // Input checks and corrections.
    void OnChangeStdDelims();
    void OnChangeMarkDelim();
    // Brings the digits box's number into range, when the user leaves the box and
    // when a stage reads it.
    void CorrectDigits();
    void OnChangeReplaceText();
    // The two folder buttons: opens the picker on the folder that edit names and, when
    // a folder is chosen, writes it there and starts timerId.
    void BrowseInto(QLineEdit* edit, int timerId);
    // Writes a chosen folder into edit (the target folder then listed whole), keeps it
    // among the recent folders of that box, and starts timerId.
    void UseFolder(QLineEdit* edit, const CString& folder, int timerId);
    // The state of the last run (FyloraDlgRemembered.cpp): the window's size and
    // place, and the recent folders in the context menus of the two folder boxes.
    void RestoreRemembered();
    void ShowFolderMenu(QLineEdit* edit, int timerId, const QPoint& at);
    // A folder dragged from a file manager onto the window, or any of its controls,
    // becomes the target folder as if it had been picked (FyloraDlgStart.cpp). True
    // when event was such a drag or drop and has been answered.
    bool TakeFolderDrop(QObject* watched, QEvent* event);

    // The controls that depend on a check box or a radio button. They only enable
    // and disable: a disabled control keeps its text and check state.
    void EnableSeqControls();
    void EnablePrefixControls();
    void EnableReplaceControls();
    void EnableOutControls();

    // The file list's state hook: a row whose new state is not empty (selected,
    // current or both) restarts the analysis.
    void OnFileListSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void OnFileListCurrent(const QModelIndex& current, const QModelIndex& previous);
    // Empties both previews once the list has no rows left.
    void ClearPreviewsOfEmptyList();

    // List editing, batch rename and text output (FyloraDlgListActions.cpp).
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnConvert();
    void OnExport();

    // The batch rename's pass and its undo (FyloraDlgPass.cpp). A pass runs with a
    // progress dialog, under its journal; a journal that cannot be written is said in
    // a message before any file moves, or in the log when it fails on the way.
    // run is one of the session's passes, handed the observer that shows the progress
    // and passes every outcome on to report.
    PassOutcome RunPass(const std::function<PassOutcome(SessionObserver&)>& run, SessionObserver& report);
    // From HoldStages to PostHeldStages every stage that arrives is held back, and
    // then posted again in the order it came.
    void HoldStages();
    void PostHeldStages();
    // True when stages are held: this one then runs once they are posted again.
    bool HoldStage(int type, int flag);
    // Keeps the log's lines from firstLine on (a pass's failures and summary) last
    // while the refresh that the pass set off runs: its stages' lines go in above.
    void KeepReportLast(int firstLine);
    // After each stage: once no refresh timer runs, lines go to the end again.
    void ReleaseReportWhenSettled();
    void AddEditMenu(QMenuBar* menuBar);
    // At start: sets aside the journals that do not read, saying so, offers to settle
    // a pass that did not end, and takes up the undo of the last pass from its journal.
    void LoadLastPass();
    // Finishes or takes back a pass that did not end, as the user chooses
    // (FyloraDlgRecovery.cpp).
    void RecoverUnfinishedPass();
    // 編集 > name.csvから読み込み (FyloraDlgImport.cpp): the new names of an edited
    // name.csv become the converted names of its rows; the lines that cannot be
    // taken are named in the log with their numbers.
    void AddImportAction(QMenu* edit);
    void OnImport();
    void EnableUndo();
    void OnUndo();
    // 編集 > 変換の履歴 (FyloraDlgHistory.cpp): the window of the kept passes, from
    // which one is taken back by OnUndo without the files a later pass moved on.
    void AddHistoryAction(QMenu* edit);
    void OnHistory();
    void TakeBackFromHistory(const std::string& journal);
    // Clears the numbering, prefix and replacement check boxes and disables what
    // depends on them, without the clicks that would restart a timer.
    void SwitchRulesOff();

    void OnAbout();

    // ﾌｧｲﾙ > ﾙｰﾙを保存... and ﾙｰﾙを読み込む... (FyloraDlgRuleSets.cpp): every rule the
    // conversion follows, the element order among them, in a rule-set file. A file
    // that does not read is named in a message and changes nothing.
    void AddFileMenu(QMenuBar* menuBar);
    void OnSaveRules();
    void OnLoadRules();
    // The folder the file dialog opens in: the target folder, else the home folder.
    QString RuleFileFolder() const;
    RuleSet CurrentRuleSet() const;
    // Sets every control as rules say, as the user would, and fills the list anew.
    void ApplyRuleSet(const RuleSet& rules);
    // After each refill, whose rows come in the walk's order: the order by date taken
    // that a rule set just loaded asks for.
    void OrderRefilledRows();

    // The dates taken of the rows (FyloraDlgDates.cpp): read on every core when the
    // list has none, kept until its rows change; the 編集 menu's ordering by them.
    void ReadDatesIfMissing(const CString& targetDir);
    void AddDateOrderAction(QMenu* edit);
    void OnSortByDate();

    // The element order editor's two buttons.
    void OnEditOrder();
    void OnResetOrder();

    // The stages of the refresh pipeline.
    void OnRefreshList(int flag);
    // Fills the list from the folder walk of the target folder; leaves it alone when
    // no target folder is given.
    void UpdateCurrentFileList();
    void OnRefreshAnalysis(int flag);
    void OnRefreshResultPreview(int flag);
    // Converts every row into columns 2 and 3 and, given an open file, writes each
    // row's name.csv line to it. -1 when a row without a name ended the pass early.
    int OnRefreshResultList(std::FILE* file);
    // The same, handing the name.csv lines to exportText when given.
    int RefreshResultList(const std::function<void(std::string_view)>& exportText);
    // Shows the marks the session has just made, and answers how many rows will fail.
    int ShowMarks(int failing);

    // Parses the first selected row's name into rec (selecting row 0 when no row is
    // selected); answers the parse's result.
    int ReadSelectedRecord(NameRecord& rec, const ConvertSettings& settings);
    // Selects row 0, when there is one, and scrolls it into view.
    void SelectFirstRow();
    int FirstSelectedRow() const;

    std::unique_ptr<Ui::MainDlg> m_ui;
    CStructView* m_resultPreview = nullptr;
    CStructView* m_parsePreview = nullptr;
    // The element order editor, kept for the dialog's whole life: it holds the one
    // element order that every conversion follows.
    COrderDlg m_orderDlg;
    // The rows, their marks, the snapshot of the destination folders and the undo of
    // the last pass, which the stages work on.
    RenameSession m_session;
    FileListModel* m_fileList = nullptr;
    RefreshTimers m_timers;
    // The files a start on files named ("\a.jpg", "\Sub\b.jpg"), the only ones the
    // refills list until another target folder is named; nothing for the whole folder.
    std::optional<std::unordered_set<CString>> m_onlyFiles;
    RememberedState m_remembered;
    QAction* m_undoAction = nullptr;
    bool m_holdingStages = false;
    std::vector<std::pair<int, int>> m_heldStages; // type and flag
    // Where AddStatusLine puts a line while a pass's report stays last; -1 otherwise.
    int m_reportRow = -1;
    QTimer m_logScroll;
    bool m_previewBuffersCreated = false;
    // Whether the rows were put in the order of their dates taken since the last
    // refill, which a saved rule set records, and whether the next refill does that.
    bool m_rowsByDate = false;
    bool m_orderByDateOnRefill = false;
};
