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
#include "platform/filesystem.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScopeGuard>

#include <optional>
#include <string_view>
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
// and one for a file left under a temporary name.
class PassReport final : public SessionObserver {
public:
    PassReport(CFyloraDlg& dialog, const FileListModel& rows, const CString& targetDir)
        : m_dialog(dialog)
        , m_rows(rows)
        , m_targetDir(targetDir)
    {
    }

    void moveFailed(std::size_t, const PlannedMove& move, platform::MoveResult result, bool taken) override
    {
        // The list's current path is relative to the target folder; the line names the
        // folder whole, since a name alone may stand for files in several folders.
        const CString folder = m_targetDir + m_rows.Text(int(move.row), FileListModel::CurrentPath);
        m_dialog.AddStatusLine(
            FormatText(m_failed, Name(move).c_str(), MoveFailureReason(result, move.destination, taken).c_str(), folder.c_str()));
    }

    void leftUnderTemporary(const PlannedMove& move, const CString& temporary) override
    {
        m_dialog.AddStatusLine(TemporaryLine(Name(move), temporary));
    }

    void newVersionKeptAs(const PlannedMove& move, const CString& path) override
    {
        m_dialog.AddStatusLine(KeptLine(Name(move), path));
    }

private:
    const CString& Name(const PlannedMove& move) const { return m_rows.Text(int(move.row), FileListModel::CurrentName); }

    CFyloraDlg& m_dialog;
    const FileListModel& m_rows;
    const CString& m_targetDir;
    const CString m_failed = Cp932("ﾌｧｲﾙ名の変更に失敗しました。 (%s) %s ﾌｫﾙﾀﾞ: %s");
};

// The same for the undo: a line names each file that cannot go back, by the path it
// has, and says why, and each name that cannot get its raw bytes back.
class UndoReport final : public SessionObserver {
public:
    explicit UndoReport(CFyloraDlg& dialog)
        : m_dialog(dialog)
    {
    }

    void notThePassFile(const CString& path) override
    {
        m_dialog.AddStatusLine(FormatText(
            Cp932("変換の後で置き換えられたか変更されたﾌｧｲﾙなので、元に戻しませんでした。 (%s)"), path.c_str()));
    }

    void moveFailed(std::size_t, const PlannedMove& move, platform::MoveResult result, bool) override
    {
        m_dialog.AddStatusLine(
            FormatText(m_failed, move.source.c_str(), MoveFailureReason(result, move.destination).c_str()));
    }

    void leftUnderTemporary(const PlannedMove& move, const CString& temporary) override
    {
        m_dialog.AddStatusLine(TemporaryLine(move.source, temporary));
    }

    void newVersionKeptAs(const PlannedMove& move, const CString& path) override
    {
        m_dialog.AddStatusLine(KeptLine(move.source, path));
    }

    void rawNameNotRestored(const CString& path) override
    {
        m_dialog.AddStatusLine(FormatText(m_notRaw, path.c_str()));
    }

private:
    CFyloraDlg& m_dialog;
    const CString m_failed = Cp932("ﾌｧｲﾙ名を元に戻せませんでした。 (%s) %s");
    const CString m_notRaw = Cp932("ﾌｧｲﾙ名を元のShift-JISのﾊﾞｲﾄ列に戻せませんでした。 (%s)");
};

// Passes a run's outcomes on to its report and shows them in the progress dialog,
// which appears once the run has said how many moves it has; its 中止 stops the run.
class WithProgress final : public SessionObserver {
public:
    WithProgress(QWidget* parent, SessionObserver& report)
        : m_parent(parent)
        , m_report(report)
    {
    }

    void starting(std::size_t moves) override
    {
        m_progress.emplace(m_parent, moves);
        m_report.starting(moves);
    }
    void moved(std::size_t index, const PlannedMove& move) override
    {
        m_report.moved(index, move);
        m_progress->FileDone();
    }
    void moveFailed(std::size_t index, const PlannedMove& move, platform::MoveResult result, bool taken) override
    {
        m_report.moveFailed(index, move, result, taken);
        m_progress->FileDone();
    }
    void leftUnderTemporary(const PlannedMove& move, const CString& temporary) override
    {
        m_report.leftUnderTemporary(move, temporary);
    }
    void newVersionKeptAs(const PlannedMove& move, const CString& path) override
    {
        m_report.newVersionKeptAs(move, path);
    }
    void bytesCopied(std::uint64_t total) override { m_progress->BytesCopied(total); }
    bool stopRequested() override { return m_progress->StopRequested(); }
    void notThePassFile(const CString& path) override { m_report.notThePassFile(path); }
    void rawNameNotRestored(const CString& path) override { m_report.rawNameNotRestored(path); }
    // The progress dialog closes once the moves are over.
    void ended() override { m_progress.reset(); }

private:
    QWidget* m_parent;
    SessionObserver& m_report;
    std::optional<PassProgress> m_progress;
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
    const int reportStart = m_ui->IDC_LOG->count();
    PassReport report(*this, *m_fileList, settings.targetDir);
    const PassOutcome pass =
        RunPass([&](SessionObserver& observer) { return m_session.RunPass(settings, observer); }, report);
    const JournaledRunResult& run = pass.run;
    // Without its journal the pass moved nothing, and the last one's undo still holds.
    if (run.beginError)
        return;
    if (run.stopped)
        AddStatusLine(Cp932("一括変換を中止しました。"));
    AddStatusLine(FormatText(Cp932("★一括変換実行★ %d個のﾌｧｲﾙ名を変更しました。"), pass.done));
    KeepReportLast(reportStart);
    EnableUndo();

    // The files now carry the names the rules made; the rules go off so that the
    // list read back from disk shows those names unchanged.
    SwitchRulesOff();
    OnResetOrder();
    m_timers.Restart(kTimerNewList);
}

PassOutcome CFyloraDlg::RunPass(const std::function<PassOutcome(SessionObserver&)>& run, SessionObserver& report)
{
    // The lines of this pass go to the end of the log, below any earlier report.
    m_reportRow = -1;
    // The progress dialog lets events through, so a timer may post a stage; the
    // caller holds it back, since the stages read and write the rows.
    WithProgress observer(this, report);
    PassOutcome outcome = run(observer);
    const JournaledRunResult& result = outcome.run;
    const std::string folder = m_session.JournalDir();
    const CString where = platform::internalPath(folder).value_or(CString(folder));
    if (result.beginError)
        ShowMessage(this,
                    FormatText(Cp932("作業記録ﾌｧｲﾙを書き込めないので、ﾌｧｲﾙを移動せずに中止しました。\n%s (%s)"),
                               WriteErrorReason(result.beginError).c_str(), where.c_str()),
                    MessageButtons::Ok, MessageIcon::Stop);
    else if (result.recordError)
        AddStatusLine(FormatText(Cp932("作業記録ﾌｧｲﾙを書き込めなくなったので、処理を中止しました。 %s (%s)"),
                                 WriteErrorReason(result.recordError).c_str(), where.c_str()));
    return outcome;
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
        if (qttext::toCp932(m_ui->IDC_TARGET_DIR->text()) != m_session.UndoTargetDir())
            m_session.ForgetUndo();
        EnableUndo();
    });
}

void CFyloraDlg::LoadLastPass()
{
    for (const auto& [damaged, aside] : SetAsideDamagedJournals(m_session.JournalDir())) {
        const CString text = aside.empty()
            ? FormatText(Cp932("壊れた作業記録ﾌｧｲﾙがあります。使わずにそのままにしました。 (%s)"),
                         platform::internalPath(damaged).value_or(CString(damaged)).c_str())
            : FormatText(Cp932("壊れた作業記録ﾌｧｲﾙがあります。使わずに別の名前で残しました。 (%s)"),
                         platform::internalPath(aside).value_or(CString(aside)).c_str());
        ShowMessage(this, text, MessageButtons::Ok, MessageIcon::Warning);
    }
    RecoverUnfinishedPass();
    m_session.TakeUpLastPass();
    EnableUndo();
}

void CFyloraDlg::EnableUndo()
{
    m_undoAction->setEnabled(m_session.CanUndo());
}

void CFyloraDlg::OnUndo()
{
    if (!m_session.CanUndo())
        return;
    // As for 変換: the progress dialog must not let a stage run under the undo.
    HoldStages();
    const auto postHeld = qScopeGuard([this] { PostHeldStages(); });
    const BusyCursor busy;
    const int reportStart = m_ui->IDC_LOG->count();
    UndoReport report(*this);
    const PassOutcome undo = RunPass([&](SessionObserver& observer) { return m_session.Undo(observer); }, report);
    if (undo.run.beginError)
        return;
    if (undo.run.stopped)
        AddStatusLine(Cp932("元に戻すのを中止しました。"));
    AddStatusLine(FormatText(Cp932("★元に戻す★ %d個のﾌｧｲﾙ名を戻しました。"), undo.done));
    KeepReportLast(reportStart);
    EnableUndo();
    m_timers.Restart(kTimerNewList);
}
