#include "engine/RenameSession.h"

#include "engine/PassHistory.h"
#include "engine/PhotoDates.h"
#include "engine/RenamePlan.h"
#include "engine/RowsFromWalk.h"
#include "engine/UndoRecord.h"

#include "platform/fileaccess.h"
#include "platform/fileidentity.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "venloc/SerchFiles.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>
#include <unordered_map>

namespace {

// Passes a run's outcomes on to the front end's observer with the moves they are
// about.
class Forwarding : public RenameObserver {
public:
    Forwarding(std::span<const PlannedMove> moves, SessionObserver& observer)
        : m_moves(moves)
        , m_observer(observer)
    {
    }

    int done() const { return m_done; }

    // Runs the moves under their journal in folder, the front end hearing when they
    // begin and end.
    PassOutcome Run(const std::string& folder, PassKind kind, const CString& targetDir,
                    const std::vector<bool>& rawSources)
    {
        m_observer.starting(m_moves.size());
        PassOutcome outcome;
        outcome.run = RunJournaledPlan(folder, kind, targetDir, m_moves, rawSources, *this);
        m_observer.ended();
        outcome.done = m_done;
        return outcome;
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        if (result == platform::MoveResult::Moved) {
            ++m_done;
            Moved(index);
            m_observer.moved(index, m_moves[index]);
            return;
        }
        m_observer.moveFailed(index, m_moves[index], result, TakenByEarlierMove(index, result));
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        LeftUnderTemporary(index, temporary);
        m_observer.leftUnderTemporary(m_moves[index], temporary);
    }
    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_observer.newVersionKeptAs(m_moves[index], path);
    }
    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }
    bool stopRequested() override { return m_observer.stopRequested(); }

protected:
    virtual void Moved(std::size_t) {}
    virtual void LeftUnderTemporary(std::size_t, const CString&) {}
    virtual bool TakenByEarlierMove(std::size_t, platform::MoveResult) { return false; }

    std::span<const PlannedMove> m_moves;
    SessionObserver& m_observer;
    int m_done = 0;
};

// A rename pass: notes every file that moved or had its raw name written anew, for
// the undo, and tells a failure whose destination an earlier row took.
class PassNotes final : public Forwarding {
public:
    PassNotes(std::span<const PlannedMove> plan, SessionObserver& observer, UndoRecord& undo,
              const std::vector<bool>& rawSources)
        : Forwarding(plan, observer)
        , m_undo(undo)
        , m_moved(plan.size(), false)
        , m_rawSources(rawSources)
    {
    }

    void fingerprintTaken(std::size_t index, std::uint64_t fingerprint) override { m_taken = {index, fingerprint}; }

private:
    void Moved(std::size_t index) override
    {
        m_moved[index] = true;
        Note(index, m_moves[index].destination);
    }
    void LeftUnderTemporary(std::size_t index, const CString& temporary) override { Note(index, temporary); }

    // Of several rows that get one name, the first moves and the others find it
    // taken. The destinations are gathered only once a pass meets a name that is taken.
    bool TakenByEarlierMove(std::size_t index, platform::MoveResult result) override
    {
        if (result != platform::MoveResult::DestinationExists)
            return false;
        if (m_firstByDestination.empty()) {
            for (std::size_t i = 0; i < m_moves.size(); ++i)
                m_firstByDestination.emplace(m_moves[i].destination, i);
        }
        const std::size_t first = m_firstByDestination.at(m_moves[index].destination);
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
        m_undo.Add(m_moves[index].source, path, fingerprint, m_rawSources[index]);
    }

    UndoRecord& m_undo;
    std::vector<bool> m_moved;
    std::unordered_map<std::string_view, std::size_t> m_firstByDestination;
    const std::vector<bool>& m_rawSources;
    // The pass moves files, not folders, so the folders this looks up stay as they are.
    platform::PathResolver m_paths;
    // The fingerprint the journal took of the file of the move it names.
    std::optional<std::pair<std::size_t, std::uint64_t>> m_taken;
};

// An undo: keeps which moves it reached and which went back, for the raw names that
// follow and for what a stopped undo leaves to do.
class UndoNotes final : public Forwarding {
public:
    UndoNotes(std::span<const PlannedMove> moves, SessionObserver& observer)
        : Forwarding(moves, observer)
        , m_reached(moves.size(), false)
        , m_movedBack(moves.size(), false)
    {
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        m_reached[index] = true;
        Forwarding::moveFinished(index, result);
    }

    // Once the moves have run: every old name that was raw gets its bytes back, if
    // its file went back to it (or never moved). A file whose name stays in UTF-8 is
    // heard and does not count as undone. A stopped undo leaves the names that did
    // not move for later.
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
            // A file that did not go back has been heard of already.
            if (!renamedInPlace && !m_movedBack[move->second])
                continue;
            if (platform::writeNameAsRaw(path) == platform::MoveResult::Moved) {
                if (renamedInPlace)
                    ++m_done;
                continue;
            }
            m_observer.rawNameNotRestored(path);
            // Back under its old name, but not in the bytes it had.
            if (!renamedInPlace)
                --m_done;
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
    void Moved(std::size_t index) override { m_movedBack[index] = true; }

    std::vector<bool> m_reached;
    std::vector<bool> m_movedBack;
    std::vector<std::uint32_t> m_unreachedRenamesInPlace;
};

} // namespace

CString DelimitersInEffect(std::string_view stdDelims)
{
    return CString(stdDelims) + "*";
}

NameCsvExport::NameCsvExport(const CString& path)
{
    // Binary mode keeps the lines' CR LF exactly.
    errno = 0;
    m_file = platform::openFile(path, "w+b");
    if (!m_file)
        m_error = errno;
}

NameCsvExport::~NameCsvExport()
{
    if (m_file)
        std::fclose(m_file);
}

std::function<void(std::string_view)> NameCsvExport::Writer()
{
    return [this](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() && m_error == 0)
            m_error = errno;
    };
}

int NameCsvExport::Finish()
{
    // The lines are buffered, so a full disk may show only when the file is closed.
    if (m_file && std::fclose(std::exchange(m_file, nullptr)) != 0 && m_error == 0)
        m_error = errno;
    return m_error;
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
    std::vector<ListRow> room = std::exchange(m_rows, {});
    m_marks.clear();
    m_dates.clear();
    FreeTexts(room);
    m_snapshot.Clear();
    m_marker.Release();

    // The freed texts go back to the system while the walk runs: they lie in the
    // arenas of the threads that made them, where the walk's own threads would not
    // reuse them, and handing them back takes as long as a third of the walk.
    std::jthread returnFreed(platform::returnFreedMemory);
    auto walker = std::make_unique<CSerchFiles>(settings.targetDir.c_str(), settings.extensions.c_str(),
                                                settings.noSubdirs ? kNoSubfolderDepth : kSubfolderDepth);
    returnFreed.join();
    // The rows come ordered by their folders, as the per-folder numbering needs, and
    // the walker's lines become their names.
    WalkRows walked = RowsFromWalk(*walker->gFc_GetListFiles(), std::move(room));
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
    platform::returnFreedMemory();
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
    PassNotes notes(plan, observer, record, rawSources);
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
    UndoNotes notes(back.moves, observer);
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
    Forwarding forwarding(moves, observer);
    const PassOutcome outcome = forwarding.Run(JournalDir(), PassKind::Recovery, pass.Contents().targetDir, {});
    if (outcome.run.beginError)
        return outcome;
    // A pass that did not reach every file is asked about again at the next start.
    if (!outcome.run.stopped && !outcome.run.recordError)
        pass.Settled(takeBack);
    return outcome;
}
