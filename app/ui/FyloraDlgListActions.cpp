#include "FyloraDlg.h"

// The buttons under the file list: removing and moving rows, the batch rename and
// the text output.

#include "BusyCursor.h"
#include "FixedText.h"
#include "MessageBox.h"
#include "RowRuns.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "engine/RenamePlan.h"

#include "platform/fileaccess.h"
#include "platform/filesystem.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

std::vector<RowRun> SelectedRuns(const QItemSelectionModel& selection)
{
    std::vector<RowRun> runs;
    for (const QItemSelectionRange& range : selection.selection())
        runs.push_back({range.top(), range.bottom()});
    return MergeRuns(std::move(runs));
}

QItemSelection WholeRows(const QAbstractItemModel& model, const std::vector<RowRun>& runs)
{
    QItemSelection rows;
    for (const RowRun& run : runs)
        rows.select(model.index(run.first, 0), model.index(run.last, model.columnCount() - 1));
    return rows;
}

bool InRuns(int row, const std::vector<RowRun>& runs)
{
    return std::any_of(runs.begin(), runs.end(), [row](const RowRun& run) { return row >= run.first && row <= run.last; });
}

// Moves the selected rows one place up (step -1) or down (+1); nothing moves when
// the topmost selected row is the first row (or the bottom-most the last).
void ShiftSelectedRows(FileListModel& rows, QItemSelectionModel& selection, int step)
{
    const std::vector<RowRun> runs = SelectedRuns(selection);
    if (!CanShiftRuns(runs, rows.rowCount(), step))
        return;
    rows.ShiftRuns(runs, step);
    // The rows are selected at their new places as a change of the selection, which
    // restarts the analysis. The current row stays at its row number: like every
    // state other than the selection, it does not travel with the moved rows.
    selection.select(WholeRows(rows, ShiftedRuns(runs, step)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Asks whether to create the missing output folder, and creates it (one level) when
// the user agrees. False when the pass must end: the user declined, or the folder
// could not be made.
bool CreateOutputFolder(QWidget* parent, const CString& folder)
{
    if (ShowMessage(parent, Cp932("指定された出力先フォルダは存在しません。\n作成しますか？"),
                    MessageButtons::OkCancel, MessageIcon::Question)
        != MessageAnswer::Ok)
        return false;
    if (platform::makeDirectory(folder))
        return true;
    // The box offers OK and Cancel, but either way the pass ends.
    ShowMessage(parent, Cp932("フォルダを生成できませんでした。処理を中断します。"), MessageButtons::OkCancel,
                MessageIcon::Stop);
    return false;
}

// Tells the status log what the pass did: one line for each row that could not be
// renamed, as its outcome arrives, and a line for a file left under a temporary name.
class PassReport final : public RenameObserver {
public:
    PassReport(CFyloraDlg& dialog, std::span<const PlannedMove> plan, const FileListModel& rows)
        : m_dialog(dialog)
        , m_plan(plan)
        , m_rows(rows)
    {
    }

    int renamed() const { return m_renamed; }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        if (result == platform::MoveResult::Moved) {
            ++m_renamed;
            return;
        }
        m_dialog.AddStatusLine(FormatText(m_failed, Name(index).c_str()));
    }

    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        m_dialog.AddStatusLine(FormatText(Cp932("ﾌｧｲﾙを一時的な名前のまま残しました。 (%s → %s)"),
                                          Name(index).c_str(), temporary.c_str()));
    }

private:
    const CString& Name(std::size_t index) const
    {
        return m_rows.Text(int(m_plan[index].row), FileListModel::CurrentName);
    }

    CFyloraDlg& m_dialog;
    std::span<const PlannedMove> m_plan;
    const FileListModel& m_rows;
    const CString m_failed = Cp932("ﾌｧｲﾙ名の変更に失敗しました。 (%s)");
    int m_renamed = 0;
};

} // namespace

void CFyloraDlg::OnRemove()
{
    QItemSelectionModel& selection = *m_ui->IDC_FILE_LIST->selectionModel();
    const std::vector<RowRun> runs = SelectedRuns(selection);
    // A removed current row would hand the focus to a neighbour, and the list's state
    // hooks would take that, or the focus leaving a selected row, for a change that
    // recomputes the previews even when no row is left to select. Removing rows
    // changes the state of no row that stays, so the hooks are not told.
    if (InRuns(selection.currentIndex().row(), runs)) {
        const QSignalBlocker quiet(selection);
        selection.clearCurrentIndex();
    }
    m_fileList->RemoveRuns(runs);
    AddStatusLine(FormatText(Cp932("%d個のﾌｧｲﾙ名をﾘｽﾄから外しました。"), RowsIn(runs)));
    // The row that moved up into the first removed row's place is selected, which
    // recomputes the previews and the converted list for the shorter list.
    if (!runs.empty() && runs.front().first < m_fileList->rowCount())
        selection.select(m_fileList->index(runs.front().first, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CFyloraDlg::OnMoveUp()
{
    ShiftSelectedRows(*m_fileList, *m_ui->IDC_FILE_LIST->selectionModel(), -1);
}

void CFyloraDlg::OnMoveDown()
{
    ShiftSelectedRows(*m_fileList, *m_ui->IDC_FILE_LIST->selectionModel(), +1);
}

void CFyloraDlg::OnConvert()
{
    const ConvertSettings settings = ReadSettings();
    // A relative folder is taken against the working directory, as typed.
    if (settings.outMode == OutMode::Other && !settings.outDir.empty() && !platform::pathExists(settings.outDir)
        && !CreateOutputFolder(this, settings.outDir))
        return;
    const RenamePlaces places = PlacesFor(settings);

    const BusyCursor busy;
    // The pass works on the texts the rows show now; a recomputation still pending
    // on a timer is not waited for. A row that cannot be renamed is reported and the
    // pass goes on.
    const std::vector<PlannedMove> plan = BuildRenamePlan(m_fileList->Rows(), places);
    PassReport report(*this, plan, *m_fileList);
    RunRenamePlan(plan, report);
    const int renamed = report.renamed();
    AddStatusLine(FormatText(Cp932("★一括変換実行★ %d個のﾌｧｲﾙ名を変更しました。"), renamed));

    // The files now carry the names the rules made; the rules go off so that the
    // list read back from disk shows those names unchanged.
    SwitchRulesOff();
    OnResetOrder();
    m_timers.Restart(kTimerNewList);
}

void CFyloraDlg::SwitchRulesOff()
{
    // Setting a check state raises no click, so none of the rules' own handlers runs.
    // The texts and the chosen prefix button stay for the next use.
    m_ui->IDC_USE_SEQ->setChecked(false);
    m_ui->IDC_USE_PREFIX->setChecked(false);
    m_ui->IDC_REPLACE_MARK->setChecked(false);
    EnableSeqControls();
    EnablePrefixControls();
    EnableReplaceControls();
}

void CFyloraDlg::OnExport()
{
    const CString targetDir = ReadSettings().targetDir;
    // With no target folder the path would name the root folder, which is no place
    // the user chose for a list.
    if (targetDir.empty())
        return;
    // Binary mode keeps the lines' CR LF exactly; the file is created or emptied.
    std::FILE* file = platform::openFile(targetDir + "\\name.csv", "w+b");
    if (!file)
        return;
    OnRefreshResultList(file);
    std::fclose(file);
}
