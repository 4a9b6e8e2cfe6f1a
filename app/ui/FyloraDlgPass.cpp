#include "FyloraDlg.h"

// The batch rename (変換), the progress of a long pass, and the undo of the last pass.

#include "BusyCursor.h"
#include "ErrorText.h"
#include "FixedText.h"
#include "MessageBox.h"
#include "MoveFailureText.h"
#include "PassProgress.h"
#include "QtText.h"
#include "StageEvent.h"
#include "TimerIds.h"
#include "ui_MainDlg.h"

#include "engine/RenamePlan.h"
#include "platform/fileaccess.h"
#include "platform/fileidentity.h"
#include "platform/filesystem.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScopeGuard>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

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

CString TemporaryLine(const CString& name, const CString& temporary)
{
    return FormatText(Cp932("ﾌｧｲﾙを一時的な名前のまま残しました。 (%s → %s)"), name.c_str(), temporary.c_str());
}

// A new version of the file was saved while it moved, and its name was taken again
// meanwhile: the line names both the name, which now holds the other program's file,
// and where the user's newest version is.
CString KeptLine(const CString& name, const CString& kept)
{
    return FormatText(Cp932("移動中に保存された新しい版を別の名前で残しました。 (%s → %s)"), name.c_str(), kept.c_str());
}

// Tells the status log what the pass did, as each outcome arrives: one line for each
// row that could not be renamed, with the reason and the folder the file stays in,
// and one for a file left under a temporary name; and notes every file that moved or
// had its raw name written anew, for the undo.
class PassReport final : public RenameObserver {
public:
    PassReport(CFyloraDlg& dialog, std::span<const PlannedMove> plan, const FileListModel& rows,
               const CString& targetDir, UndoRecord& undo, const std::vector<bool>& rawSources)
        : m_dialog(dialog)
        , m_plan(plan)
        , m_rows(rows)
        , m_targetDir(targetDir)
        , m_undo(undo)
        , m_moved(plan.size(), false)
        , m_rawSources(rawSources)
    {
    }

    int renamed() const { return m_renamed; }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        const PlannedMove& move = m_plan[index];
        if (result == platform::MoveResult::Moved) {
            m_moved[index] = true;
            ++m_renamed;
            Note(index, move.destination);
            return;
        }
        // The list's current path is relative to the target folder; the line names the
        // folder whole, since a name alone may stand for files in several folders.
        const CString folder = m_targetDir + m_rows.Text(int(move.row), FileListModel::CurrentPath);
        const bool taken = result == platform::MoveResult::DestinationExists && EarlierRowTookTheName(index);
        m_dialog.AddStatusLine(
            FormatText(m_failed, Name(index).c_str(), MoveFailureReason(result, move.destination, taken).c_str(), folder.c_str()));
    }

    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        Note(index, temporary);
        m_dialog.AddStatusLine(TemporaryLine(Name(index), temporary));
    }

    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_dialog.AddStatusLine(KeptLine(Name(index), path));
    }

    void fingerprintTaken(std::size_t index, std::uint64_t fingerprint) override
    {
        m_taken = {index, fingerprint};
    }

private:
    const CString& Name(std::size_t index) const
    {
        return m_rows.Text(int(m_plan[index].row), FileListModel::CurrentName);
    }

    // Whether an earlier move of the plan has gone into this move's destination: of
    // several rows that get one name, the first moves and the others find it taken.
    // The destinations are gathered only once a pass meets a name that is taken.
    bool EarlierRowTookTheName(std::size_t index)
    {
        if (m_firstByDestination.empty()) {
            for (std::size_t i = 0; i < m_plan.size(); ++i)
                m_firstByDestination.emplace(m_plan[i].destination, i);
        }
        const std::size_t first = m_firstByDestination.at(m_plan[index].destination);
        return first < index && m_moved[first];
    }

    // Notes the file of the move at index, now at path, as it is there.
    void Note(std::size_t index, const CString& path)
    {
        // The journal has just taken this file's fingerprint where it now is.
        const std::uint64_t fingerprint = m_taken && m_taken->first == index
                                              ? m_taken->second
                                              : platform::fileFingerprint(path, m_paths).value_or(0);
        m_taken.reset();
        m_undo.Add(m_plan[index].source, path, fingerprint, m_rawSources[index]);
    }

    CFyloraDlg& m_dialog;
    std::span<const PlannedMove> m_plan;
    const FileListModel& m_rows;
    const CString& m_targetDir;
    UndoRecord& m_undo;
    std::vector<bool> m_moved;
    std::unordered_map<std::string_view, std::size_t> m_firstByDestination;
    const std::vector<bool>& m_rawSources;
    // The pass moves files, not folders, so the folders this looks up stay as they are.
    platform::PathResolver m_paths;
    // The fingerprint the journal took of the file of the move it names, for that
    // move's note.
    std::optional<std::pair<std::size_t, std::uint64_t>> m_taken;
    const CString m_failed = Cp932("ﾌｧｲﾙ名の変更に失敗しました。 (%s) %s ﾌｫﾙﾀﾞ: %s");
    int m_renamed = 0;
};

// The same for the undo: a line names each file that cannot go back, by the path it
// has, and says why, and each name that cannot get its raw bytes back; it keeps what a
// stopped undo did not reach. A move's row is its entry in the record.
class UndoReport final : public RenameObserver {
public:
    UndoReport(CFyloraDlg& dialog, std::span<const PlannedMove> moves)
        : m_dialog(dialog)
        , m_moves(moves)
        , m_reached(moves.size(), false)
        , m_movedBack(moves.size(), false)
    {
    }

    int back() const { return m_back; }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        m_reached[index] = true;
        if (result == platform::MoveResult::Moved) {
            m_movedBack[index] = true;
            ++m_back;
        } else {
            m_dialog.AddStatusLine(
                FormatText(m_failed, m_moves[index].source.c_str(), MoveFailureReason(result, m_moves[index].destination).c_str()));
        }
    }

    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        m_dialog.AddStatusLine(TemporaryLine(m_moves[index].source, temporary));
    }

    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_dialog.AddStatusLine(KeptLine(m_moves[index].source, path));
    }

    // Once the moves have run: every old name that was raw gets its bytes back, if
    // its file went back to it (or never moved). A file whose name stays in UTF-8
    // is named and does not count as undone. A stopped undo leaves the names that
    // did not move for later.
    void RestoreRawNames(const std::vector<std::pair<std::uint32_t, CString>>& rawNames, bool stopped)
    {
        std::unordered_map<std::uint32_t, std::size_t> moveOf;
        for (std::size_t i = 0; i < m_moves.size() && !rawNames.empty(); ++i)
            moveOf.emplace(m_moves[i].row, i);
        for (const auto& [entry, path] : rawNames) {
            const auto move = moveOf.find(entry);
            const bool renamedInPlace = move == moveOf.end();
            if (renamedInPlace && stopped) {
                m_unreachedRenamesInPlace.push_back(entry);
                continue;
            }
            // A file that did not go back has its line already.
            if (!renamedInPlace && !m_movedBack[move->second])
                continue;
            if (platform::writeNameAsRaw(path) == platform::MoveResult::Moved) {
                if (renamedInPlace)
                    ++m_back;
                continue;
            }
            m_dialog.AddStatusLine(FormatText(m_notRaw, path.c_str()));
            // Back under its old name, but not in the bytes it had.
            if (!renamedInPlace)
                --m_back;
        }
    }

    // The entries not reached, for the record to keep.
    std::vector<std::uint32_t> Unreached() const
    {
        std::vector<std::uint32_t> entries = m_unreachedRenamesInPlace;
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (!m_reached[i])
                entries.push_back(m_moves[i].row);
        }
        return entries;
    }

private:
    CFyloraDlg& m_dialog;
    std::span<const PlannedMove> m_moves;
    std::vector<bool> m_reached;
    std::vector<bool> m_movedBack;
    std::vector<std::uint32_t> m_unreachedRenamesInPlace;
    const CString m_failed = Cp932("ﾌｧｲﾙ名を元に戻せませんでした。 (%s) %s");
    const CString m_notRaw = Cp932("ﾌｧｲﾙ名を元のShift-JISのﾊﾞｲﾄ列に戻せませんでした。 (%s)");
    int m_back = 0;
};

// Passes a run's outcomes on to its report and shows them in the progress dialog,
// whose 中止 stops the run.
class WithProgress final : public RenameObserver {
public:
    WithProgress(RenameObserver& report, PassProgress& progress)
        : m_report(report)
        , m_progress(progress)
    {
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        m_report.moveFinished(index, result);
        m_progress.FileDone();
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        m_report.leftUnderTemporary(index, temporary);
    }
    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_report.newVersionKeptAs(index, path);
    }
    void fingerprintTaken(std::size_t index, std::uint64_t fingerprint) override
    {
        m_report.fingerprintTaken(index, fingerprint);
    }
    void bytesCopied(std::uint64_t total) override { m_progress.BytesCopied(total); }
    bool stopRequested() override { return m_progress.StopRequested(); }

private:
    RenameObserver& m_report;
    PassProgress& m_progress;
};

} // namespace

void CFyloraDlg::OnConvert()
{
    // The question about the output folder and the progress dialog both let events
    // through; a refill that ran then would put other rows under the pass's plan, and
    // its lines would name the wrong files. So no stage runs from the click on.
    HoldStages();
    const auto postHeld = qScopeGuard([this] { PostHeldStages(); });
    const ConvertSettings settings = ReadSettings();
    // A relative folder is taken against the working directory, as typed.
    if (settings.outMode == OutMode::Other && !settings.outDir.empty() && !platform::pathExists(settings.outDir)
        && !CreateOutputFolder(this, settings.outDir))
        return;

    const BusyCursor busy;
    // The pass works on the texts the rows show now; a recomputation still pending
    // on a timer is not waited for. A row that cannot be renamed is reported and the
    // pass goes on.
    const std::vector<PlannedMove> plan = BuildRenamePlan(m_fileList->Rows(), PlacesFor(settings));
    const int reportStart = m_ui->IDC_LOG->count();
    UndoRecord record;
    const std::vector<bool> rawSources = SourcesWithRawNames(plan);
    PassReport report(*this, plan, *m_fileList, settings.targetDir, record, rawSources);
    const JournaledRunResult run = RunPass(plan, report, PassKind::Rename, settings.targetDir, rawSources);
    // Without its journal the pass moved nothing, and the last one's undo still holds.
    if (run.beginError)
        return;
    record.Seal();
    m_undo.Adopt(std::move(record), run.journal, settings.targetDir);
    if (run.stopped)
        AddStatusLine(Cp932("一括変換を中止しました。"));
    AddStatusLine(FormatText(Cp932("★一括変換実行★ %d個のﾌｧｲﾙ名を変更しました。"), report.renamed()));
    KeepReportLast(reportStart);
    EnableUndo();

    // The files now carry the names the rules made; the rules go off so that the
    // list read back from disk shows those names unchanged.
    SwitchRulesOff();
    OnResetOrder();
    m_timers.Restart(kTimerNewList);
}

JournaledRunResult CFyloraDlg::RunPass(std::span<const PlannedMove> moves, RenameObserver& report, PassKind kind,
                                       const CString& targetDir, const std::vector<bool>& rawSources)
{
    // The lines of this pass go to the end of the log, below any earlier report.
    m_reportRow = -1;
    // The progress dialog lets events through, so a timer may post a stage; the
    // caller holds it back, since the stages read and write the rows.
    const std::string folder = JournalFolder();
    JournaledRunResult run;
    {
        PassProgress progress(this, moves.size());
        WithProgress observer(report, progress);
        run = RunJournaledPlan(folder, kind, targetDir, moves, rawSources, observer);
    }
    const CString where = platform::internalPath(folder).value_or(CString(folder));
    if (run.beginError)
        ShowMessage(this,
                    FormatText(Cp932("作業記録ﾌｧｲﾙを書き込めないので、ﾌｧｲﾙを移動せずに中止しました。\n%s (%s)"),
                               WriteErrorReason(run.beginError).c_str(), where.c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
    else if (run.recordError)
        AddStatusLine(FormatText(Cp932("作業記録ﾌｧｲﾙを書き込めなくなったので、処理を中止しました。 %s (%s)"),
                                 WriteErrorReason(run.recordError).c_str(), where.c_str()));
    return run;
}

void CFyloraDlg::HoldStages()
{
    m_holdingStages = true;
}

void CFyloraDlg::PostHeldStages()
{
    m_holdingStages = false;
    for (const auto& [type, flag] : std::exchange(m_heldStages, {}))
        QCoreApplication::postEvent(this, new StageEvent(QEvent::Type(type), flag));
}

bool CFyloraDlg::HoldStage(int type, int flag)
{
    if (m_holdingStages)
        m_heldStages.emplace_back(type, flag);
    return m_holdingStages;
}

void CFyloraDlg::KeepReportLast(int firstLine)
{
    // The list read back and the held stages add their lines after the pass; above
    // the report they leave its failures where the user looks once the pass is over.
    m_reportRow = firstLine;
}

void CFyloraDlg::ReleaseReportWhenSettled()
{
    if (m_reportRow < 0 || m_timers.AnyActive())
        return;
    // A stage posted already is delivered before this call and may start a timer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_timers.AnyActive())
                m_reportRow = -1;
        },
        Qt::QueuedConnection);
}

void CFyloraDlg::AddEditMenu(QMenuBar* menuBar)
{
    QMenu* edit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    m_undoAction = edit->addAction(QStringLiteral("元に戻す(&U)"), this, &CFyloraDlg::OnUndo);
    m_undoAction->setObjectName(QStringLiteral("ID_EDIT_UNDO"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoAction->setEnabled(false);
    AddHistoryAction(edit);
    AddImportAction(edit);
    AddDateOrderAction(edit);
    // The record names the files of the folder it was made in; another folder, and
    // the list the user now works on, are no longer those.
    // The record of a pass read back at start is kept when that pass's folder is
    // chosen again.
    connect(m_ui->IDC_TARGET_DIR, &QLineEdit::textChanged, this, [this] {
        if (qttext::toCp932(m_ui->IDC_TARGET_DIR->text()) != m_undo.TargetDir())
            m_undo.Clear();
        EnableUndo();
    });
}

void CFyloraDlg::LoadLastPass()
{
    const std::string folder = JournalFolder();
    for (const auto& [damaged, aside] : SetAsideDamagedJournals(folder)) {
        const CString text = aside.empty()
            ? FormatText(Cp932("壊れた作業記録ﾌｧｲﾙがあります。使わずにそのままにしました。 (%s)"),
                         platform::internalPath(damaged).value_or(CString(damaged)).c_str())
            : FormatText(Cp932("壊れた作業記録ﾌｧｲﾙがあります。使わずに別の名前で残しました。 (%s)"),
                         platform::internalPath(aside).value_or(CString(aside)).c_str());
        ShowMessage(this, text, MessageButtons::Ok, MessageIcon::Warning);
    }
    RecoverUnfinishedPass();
    if (auto last = JournaledUndo::Last(folder))
        m_undo = std::move(*last);
    EnableUndo();
}

void CFyloraDlg::EnableUndo()
{
    m_undoAction->setEnabled(!m_undo.Record().Empty());
}

void CFyloraDlg::OnUndo()
{
    if (m_undo.Record().Empty())
        return;
    // As for 変換: the progress dialog must not let a stage run under the undo.
    HoldStages();
    const auto postHeld = qScopeGuard([this] { PostHeldStages(); });
    const BusyCursor busy;
    const UndoRecord::Back back = m_undo.Record().MovesBack();
    const int reportStart = m_ui->IDC_LOG->count();
    // Another program's file under a name of the pass is not the pass's to move.
    for (const CString& path : back.notThePassFiles)
        AddStatusLine(FormatText(Cp932("変換の後で置き換えられたか変更されたﾌｧｲﾙなので、元に戻しませんでした。 (%s)"),
                                 path.c_str()));
    UndoReport report(*this, back.moves);
    const JournaledRunResult run = RunPass(back.moves, report, PassKind::Undo, m_undo.TargetDir(), {});
    if (run.beginError)
        return;
    report.RestoreRawNames(back.rawNames, run.stopped);
    if (run.stopped)
        AddStatusLine(Cp932("元に戻すのを中止しました。"));
    m_undo.TakenBack(run.stopped ? report.Unreached() : std::vector<std::uint32_t>{});
    AddStatusLine(FormatText(Cp932("★元に戻す★ %d個のﾌｧｲﾙ名を戻しました。"), report.back()));
    KeepReportLast(reportStart);
    EnableUndo();
    m_timers.Restart(kTimerNewList);
}
