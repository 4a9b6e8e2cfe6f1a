#pragma once

// One rename session, whatever front end drives it: the one copy of the listed rows
// with their marks and dates taken, the snapshot of the destination folders, the
// parser the conversion uses, and the undo of the last pass. Its operations follow
// the stages of a conversion: refill the list from the settings, convert every row,
// mark what the batch rename would do, run the pass, undo it, write name.csv. It
// answers counts and codes; what they are called in a language is the front end's.

#include "engine/ConvertList.h"
#include "engine/ConvertSettings.h"
#include "engine/ElementOrder.h"
#include "engine/JournaledRun.h"
#include "engine/JournaledUndo.h"
#include "engine/NameCsvExport.h"
#include "engine/ListRow.h"
#include "engine/NameAnalyzer.h"
#include "engine/PassRecovery.h"
#include "engine/FolderSnapshot.h"
#include "engine/RowMarker.h"
#include "engine/RowMarks.h"

#include "platform/photodate.h"
#include "platform/types.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// How deep a refill walks below the target folder with subfolders; without them it
// stays in the target folder itself.
inline constexpr unsigned kSubfolderDepth = 32;
inline constexpr unsigned kNoSubfolderDepth = 0;

// The delimiter set the parser uses for the user's standard delimiters: "*" stands
// for the specified delimiter string inside a parsed name, so it is a delimiter
// whatever the user's set.
CString DelimitersInEffect(std::string_view stdDelims);

// What a refill found besides its rows.
struct RefillOutcome {
    bool walked = false;   // false: no target folder was given, and the list stays
    std::size_t files = 0; // the rows listed
    unsigned leftOut = 0;  // names the walk could not hold
    unsigned unreadable = 0; // folders whose contents the walk could not read
    bool targetUnreadable = false; // the target folder itself is one of them
};

// What a front end hears of a pass, an undo or a recovery while it runs. Every
// move is heard with its index in the plan and the move itself; a move's row is its
// row in the list for a pass, its entry in the record for an undo.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // Before the first move: how many moves the run has.
    virtual void starting(std::size_t moves) { (void)moves; }
    // The moves are over (all done, or the run stopped); what follows is the front
    // end's report.
    virtual void ended() {}
    // The move's file is at its destination.
    virtual void moved(std::size_t index, const PlannedMove& move)
    {
        (void)index;
        (void)move;
    }
    // The move failed and its file is still at its source. takenByEarlierRow: the
    // destination was taken by an earlier move of the same plan.
    virtual void moveFailed(std::size_t index, const PlannedMove& move, platform::MoveResult result,
                            bool takenByEarlierRow)
    {
        (void)index;
        (void)move;
        (void)result;
        (void)takenByEarlierRow;
    }
    virtual void leftUnderTemporary(const PlannedMove& move, const CString& temporary)
    {
        (void)move;
        (void)temporary;
    }
    virtual void newVersionKeptAs(const PlannedMove& move, const CString& path)
    {
        (void)move;
        (void)path;
    }
    virtual void bytesCopied(std::uint64_t total) { (void)total; }
    // Asked before each file; true ends the run after the file in hand.
    virtual bool stopRequested() { return false; }
    // An undo leaves alone the file under a name of the pass that another program
    // replaced or changed since.
    virtual void notThePassFile(const CString& path) { (void)path; }
    // An undo brought the file back to its old name, but not in the raw Shift-JIS
    // bytes it had.
    virtual void rawNameNotRestored(const CString& path) { (void)path; }
};

struct PassOutcome {
    JournaledRunResult run;
    int done = 0; // files renamed, or taken back by an undo
};

class RenameSession {
public:
    // The passes' journals are kept in JournalFolder() as it is at each pass, or in
    // journalFolder when one is given.
    RenameSession() = default;
    explicit RenameSession(std::string journalFolder);

    std::string JournalDir() const;

    // The list. A front end shows these and edits them in place (removing, moving
    // rows); any change of the rows other than a move drops their marks and dates.
    std::vector<ListRow>& Rows() { return m_rows; }
    const std::vector<ListRow>& Rows() const { return m_rows; }
    std::vector<RowMark>& Marks() { return m_marks; }
    const std::vector<RowMark>& Marks() const { return m_marks; }
    std::vector<platform::PhotoDate>& Dates() { return m_dates; }
    const std::vector<platform::PhotoDate>& Dates() const { return m_dates; }
    bool HasDates() const { return !m_rows.empty() && m_dates.size() == m_rows.size(); }
    // A row with no date read answers an unread date.
    platform::PhotoDate Date(std::size_t row) const { return row < m_dates.size() ? m_dates[row] : platform::PhotoDate{}; }
    // A row not marked answers Unchanged.
    RowMark Mark(std::size_t row) const { return row < m_marks.size() ? m_marks[row] : RowMark::Unchanged; }

    // Lists the files of the settings' target folder and extensions, ordered by their
    // folders (only files among onlyFiles, given as "\a.jpg", "\Sub\b.jpg", when
    // given); the snapshot of the destination folders starts anew. Does nothing
    // without a target folder.
    RefillOutcome Refill(const ConvertSettings& settings, const std::unordered_set<CString>* onlyFiles = nullptr);

    // Reads the dates taken of every row when the list has none.
    void ReadDatesIfMissing(const CString& targetDir);
    // Orders the rows by date taken (reading the dates first); the dates go along.
    void SortByDate(const CString& targetDir);

    // The parser under the settings' delimiters, as the conversion uses it.
    const CNameAnalyzer& Analyzer(const ConvertSettings& settings);

    // Converts every row into its output path and name, under settings and order,
    // and hands each converted row's name.csv line to exportText when given. The
    // outcome is kept for Mark.
    const ConvertListOutcome& Convert(const ConvertSettings& settings, const ElementOrder& order,
                                      const std::function<void(std::string_view)>& exportText = {});
    // Marks what the batch rename would do with every row the last conversion
    // reached; answers how many rows will fail.
    int Mark(const ConvertSettings& settings);
    // The same for rows whose converted names came from elsewhere (an edited
    // name.csv): every row counts as converted.
    int MarkAllRows(const ConvertSettings& settings);

    // The batch rename of every row as the list shows it now, under its journal; the
    // undo of the last pass becomes this pass's unless its journal could not be
    // written.
    PassOutcome RunPass(const ConvertSettings& settings, SessionObserver& observer);

    // The undo of the last pass (also one of an earlier run of the program).
    bool CanUndo() const { return !m_undo.Record().Empty(); }
    const CString& UndoTargetDir() const { return m_undo.TargetDir(); }
    void ForgetUndo() { m_undo.Clear(); }
    // Takes up the undo of the last pass from its journal.
    void TakeUpLastPass();
    PassOutcome Undo(SessionObserver& observer);
    // Makes the kept pass that wrote journal the one Undo takes back, without the
    // files a later pass moved on (each heard through movedLater). False when nothing
    // of it is left to take back.
    bool TakeUpPass(const std::string& journal, const std::function<void(const CString&)>& movedLater);
    // After such an undo: the undo is again the last pass's, while its folder is
    // currentTarget; nothing otherwise.
    void ReturnToLastPass(const CString& currentTarget);

    // Finishes (or takes back) a pass that did not end, after dropping its second
    // copies (each one kept heard through keptCopy).
    PassOutcome Recover(const UnfinishedPass& pass, bool takeBack, SessionObserver& observer,
                        const std::function<void(const CString&)>& keptCopy);

private:
    std::optional<std::string> m_journalFolder;
    std::vector<ListRow> m_rows;
    std::vector<RowMark> m_marks;
    std::vector<platform::PhotoDate> m_dates;
    CNameAnalyzer m_analyzer;
    ConvertListOutcome m_converted;
    // The destination folders as the marks read them; taken again after each refill.
    FolderSnapshot m_snapshot;
    RowMarker m_marker;
    // What the last pass moved, until it is undone or the front end forgets it.
    JournaledUndo m_undo;
};
