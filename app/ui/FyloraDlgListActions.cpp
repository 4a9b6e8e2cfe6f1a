#include "FyloraDlg.h"

// The buttons under the file list: removing and moving rows, and the text output
// (the batch rename is in FyloraDlgPass.cpp).

#include "ErrorText.h"
#include "FixedText.h"
#include "MessageBox.h"
#include "RowRuns.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>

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
    NameCsvExport csv(targetDir + "\\name.csv");
    if (csv.Opened())
        RefreshResultList(csv.Writer());
    const int error = csv.Finish();
    if (error == 0) {
        AddStatusLine(FormatText(Cp932("name.csvを書き出しました。 (%s)"), targetDir.c_str()));
        return;
    }
    ShowMessage(this, FormatText(Cp932("name.csvを書き出せませんでした。\n%s\n(%s)"), targetDir.c_str(),
                                 WriteErrorReason(error).c_str()),
                MessageButtons::Ok, MessageIcon::Stop);
}
