#include "engine/RenameSession.h"

#include "ListMemory.h"
#include "SessionRuns.h"

#include "engine/PassHistory.h"
#include "engine/PhotoDates.h"
#include "engine/RenamePlan.h"
#include "engine/RowsFromWalk.h"
#include "engine/UndoRecord.h"

#include "venloc/SerchFiles.h"

#include <algorithm>
#include <memory>

CString DelimitersInEffect(std::string_view stdDelims)
{
    return CString(stdDelims) + "*";
}

RenameSession::RenameSession(std::string journalFolder)
    : m_journalFolder(std::move(journalFolder))
{
}

std::string RenameSession::JournalDir() const
{
    return m_journalFolder ? *m_journalFolder : JournalFolder();
}

RefillOutcome RenameSession::Refill(const ConvertSettings& settings, const std::unordered_set<CString>* onlyFiles)
{
    RefillOutcome outcome;
    if (settings.targetDir.empty())
        return outcome;
    outcome.walked = true;
    // The old rows' texts go before the walk, so that a refill of a large list never
    // holds both lists at once; the rows themselves are kept for the new list.
    std::vector<ListRow> room = listmemory::TakeForReuse(m_rows);
    m_marks.clear();
    m_dates.clear();
    m_snapshot.Clear();
    m_marker.Release();

    // The freed texts go back to the system while the walk runs.
    std::vector<platform::NameForm> forms;
    auto walker = listmemory::WhileReturningFreedMemory([&settings, &forms] {
        return std::make_unique<CSerchFiles>(settings.targetDir.c_str(), settings.extensions.c_str(),
                                             settings.noSubdirs ? kNoSubfolderDepth : kSubfolderDepth, forms);
    });
    // The rows come ordered by their folders, as the per-folder numbering needs, and
    // the walker's lines become their names, with the forms the walk found them in.
    WalkRows walked = RowsFromWalk(*walker->gFc_GetListFiles(), std::move(room), forms);
    if (onlyFiles)
        KeepListedFiles(walked, *onlyFiles);
    m_rows = std::move(walked.rows);
    outcome.files = m_rows.size();
    // The marks read every folder of the list; that starts now, beside the stages
    // that come before them.
    m_snapshot.Prefetch(settings.targetDir, std::move(walked.folders));
    outcome.leftOut = walker->gFc_GetNumOfLeftOut();
    outcome.unreadable = walker->gFc_GetNumOfUnreadable();
    // Every folder the walk reads is listed, so a walk with nothing at all could not
    // read the target folder itself.
    outcome.targetUnreadable =
        outcome.unreadable > 0 && walker->gFc_GetNumOfDir() + walker->gFc_GetNumOfFile() == 0;
    walker.reset();
    // The walker's list was freed on this thread but built on others.
    listmemory::ReturnFreedMemory();
    return outcome;
}

void RenameSession::ReadDatesIfMissing(const CString& targetDir)
{
    // Read with the fallback always: whether a file's time may stand in is the rules'
    // decision, so switching it needs no second read.
    if (!HasDates())
        m_dates = ReadPhotoDates(targetDir, m_rows, true);
}

void RenameSession::SortByDate(const CString& targetDir)
{
    ReadDatesIfMissing(targetDir);
    const std::vector<std::size_t> order = DateOrder(m_dates);
    std::vector<ListRow> sorted;
    std::vector<platform::PhotoDate> sortedDates;
    sorted.reserve(order.size());
    sortedDates.reserve(order.size());
    for (const std::size_t from : order) {
        sorted.push_back(std::move(m_rows[from]));
        sortedDates.push_back(m_dates[from]);
    }
    m_marks.clear();
    m_rows = std::move(sorted);
    m_dates = std::move(sortedDates);
}

const CNameAnalyzer& RenameSession::Analyzer(const ConvertSettings& settings)
{
    if (const CString delimiters = DelimitersInEffect(settings.stdDelims); delimiters != m_analyzer.delimiters())
        m_analyzer.SetDelimiters(delimiters.c_str());
    return m_analyzer;
}

namespace {

// The session's rows as the converted-list pass reads and writes them: columns 0 and
// 1 in, columns 2 and 3 out, each row by its own task.
class SessionRows final : public ConvertListRows {
public:
    SessionRows(std::vector<ListRow>& rows, const RenameSession& session)
        : m_rows(rows)
        , m_session(session)
    {
    }
    std::size_t Count() const override { return m_rows.size(); }
    std::string_view Path(std::size_t row) const override { return m_rows[row][kCurrentPath]; }
    std::string_view Name(std::size_t row) const override { return m_rows[row][kCurrentName]; }
    void Converted(std::size_t row, std::string_view outputPath, std::string_view name) override
    {
        AssignText(m_rows[row][kOutputPath], outputPath);
        AssignText(m_rows[row][kConvertedName], name);
    }
    platform::PhotoDate Date(std::size_t row) const override { return m_session.Date(row); }

private:
    std::vector<ListRow>& m_rows;
    const RenameSession& m_session;
};

} // namespace

const ConvertListOutcome& RenameSession::Convert(const ConvertSettings& settings, const ElementOrder& order,
                                                 const std::function<void(std::string_view)>& exportText)
{
    // The dates taken are read once for a list, and only when a rule needs them.
    if (settings.ReadsDates())
        ReadDatesIfMissing(settings.targetDir);
    SessionRows rows(m_rows, *this);
    m_converted = ConvertList(Analyzer(settings), order, settings, rows, exportText);
    return m_converted;
}

int RenameSession::Mark(const ConvertSettings& settings)
{
    // The marker reads the rows until its claims are settled.
    std::vector<std::size_t> unconverted;
    for (const CutRow& cut : m_converted.cutRows)
        unconverted.push_back(cut.row);
    m_marker.Begin(PlacesFor(settings));
    m_marker.AddRows(std::span(m_rows).first(m_converted.converted), unconverted);
    m_marker.Finish(m_snapshot);
    // The old marks go first, so that the list never holds two sets.
    m_marks = {};
    m_marks.resize(m_rows.size());
    m_marker.MarkAll(m_marks.data());
    return int(std::count_if(m_marks.begin(), m_marks.end(), WillFail));
}

int RenameSession::MarkAllRows(const ConvertSettings& settings)
{
    m_converted = {};
    m_converted.converted = m_rows.size();
    return Mark(settings);
}

PassOutcome RenameSession::RunPass(const ConvertSettings& settings, SessionObserver& observer)
{
    // The pass works on the texts the rows show now. A row that cannot be renamed is
    // reported and the pass goes on.
    const std::vector<PlannedMove> plan = BuildRenamePlan(m_rows, PlacesFor(settings));
    UndoRecord record;
    const std::vector<bool> rawSources = SourcesWithRawNames(plan);
    runs::PassNotes notes(plan, observer, record, rawSources);
    const PassOutcome outcome = notes.Run(JournalDir(), PassKind::Rename, settings.targetDir, rawSources);
    // Without its journal the pass moved nothing, and the last one's undo still holds.
    if (outcome.run.beginError)
        return outcome;
    record.Seal();
    m_undo.Adopt(std::move(record), outcome.run.journal, settings.targetDir);
    return outcome;
}

void RenameSession::TakeUpLastPass()
{
    if (auto last = JournaledUndo::Last(JournalDir()))
        m_undo = std::move(*last);
}

PassOutcome RenameSession::Undo(SessionObserver& observer)
{
    const UndoRecord::Back back = m_undo.Record().MovesBack();
    // Another program's file under a name of the pass is not the pass's to move.
    for (const CString& path : back.notThePassFiles)
        observer.notThePassFile(path);
    runs::UndoNotes notes(back.moves, observer);
    PassOutcome outcome = notes.Run(JournalDir(), PassKind::Undo, m_undo.TargetDir(), {});
    if (outcome.run.beginError)
        return outcome;
    notes.RestoreRawNames(back.rawNames, outcome.run.stopped);
    m_undo.TakenBack(outcome.run.stopped ? notes.Unreached() : std::vector<std::uint32_t>{});
    outcome.done = notes.done();
    return outcome;
}

bool RenameSession::TakeUpPass(const std::string& journal, const std::function<void(const CString&)>& movedLater)
{
    PassTakeBack takeBack = TakeBackPass(JournalDir(), journal);
    // A later pass gave these files other names; taking them back is that pass's undo.
    for (const CString& path : takeBack.movedLater)
        movedLater(path);
    if (!takeBack.undo)
        return false;
    m_undo = std::move(*takeBack.undo);
    return true;
}

void RenameSession::ReturnToLastPass(const CString& currentTarget)
{
    m_undo.Clear();
    if (auto last = JournaledUndo::Last(JournalDir()); last && last->TargetDir() == currentTarget)
        m_undo = std::move(*last);
}

PassOutcome RenameSession::Recover(const UnfinishedPass& pass, bool takeBack, SessionObserver& observer,
                                   const std::function<void(const CString&)>& keptCopy)
{
    for (const CString& kept : pass.DropSecondCopies(takeBack))
        keptCopy(kept);
    const std::vector<PlannedMove> moves = takeBack ? pass.TakingBackMoves() : pass.FinishingMoves();
    runs::Forwarding forwarding(moves, observer);
    const PassOutcome outcome = forwarding.Run(JournalDir(), PassKind::Recovery, pass.Contents().targetDir, {});
    if (outcome.run.beginError)
        return outcome;
    // A pass that did not reach every file is asked about again at the next start.
    if (!outcome.run.stopped && !outcome.run.recordError)
        pass.Settled(takeBack);
    return outcome;
}
