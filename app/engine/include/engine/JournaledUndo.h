#pragma once

// The undo of the last pass together with the journal it belongs to: what an undo
// takes back is noted in that journal, so that after a restart the record read back
// holds only what is still to be taken back.

#include "engine/PassJournal.h"
#include "engine/UndoRecord.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the passes after an earlier one did to the paths its files are under.
struct LaterPasses {
    // Paths from which a later pass renamed a file again (and that is not taken back).
    std::unordered_set<CString> movedOn;
    // Paths to which the undo of a later pass brought a file back, with the
    // fingerprint it has there now.
    std::unordered_map<CString, std::uint64_t> putBack;
};

class JournaledUndo {
public:
    UndoRecord& Record() { return m_record; }
    const UndoRecord& Record() const { return m_record; }

    // Forgets the record (the journal stays on disk).
    void Clear();
    // Takes the record that the pass which wrote journal has just made in targetDir:
    // its entry n is the journal's n-th outcome, as both hear the outcomes in the same
    // order.
    void Adopt(UndoRecord record, const std::string& journal, const CString& targetDir);
    // The target folder the pass worked in.
    const CString& TargetDir() const { return m_targetDir; }
    // The undo has run: the entries it reached are noted in the journal as taken back
    // and only the others are kept (all when none are left). Answers 0 or the errno
    // value that kept the note from the disk.
    int TakenBack(const std::vector<std::uint32_t>& unreached);

    // The undo of the last rename pass in folder, rebuilt from its journal: none when
    // that pass did not end, was taken back whole, or moved nothing.
    static std::optional<JournaledUndo> Last(const std::string& folder);
    // The undo of the pass that wrote journal (read as contents), without the files
    // that a later pass moved on: their paths go to leftAlone. A file that the undo of
    // a later pass brought back is checked against the fingerprint that undo left.
    // None when the pass was taken back whole or nothing of it is left to take back.
    static std::optional<JournaledUndo> FromJournal(const std::string& journal, const JournalContents& contents,
                                                    const LaterPasses& later, std::vector<CString>& leftAlone);

private:
    UndoRecord m_record;
    std::string m_journal;
    CString m_targetDir;
    std::vector<std::uint32_t> m_outcomes; // for each entry of the record, its outcome in the journal
};

// Sets aside every journal in folder that does not read, and answers each one's old
// and new path (the new one empty where it could not be renamed).
std::vector<std::pair<std::string, std::string>> SetAsideDamagedJournals(const std::string& folder);
