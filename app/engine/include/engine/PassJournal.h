#pragma once

// The journal of a pass on disk: its plan, written and made durable before the first
// file moves, then what the pass did, so that a pass cut short by a crash or a kill
// can be found again at the next start, and a finished one taken back after a
// restart.
//
// One file per pass in the journal folder ($XDG_STATE_HOME/fylora, else
// ~/.local/state/fylora), mode 0600, named "pass-<time in ns>-<pid>.journal" so that
// the names sort by age. The plan is written under a ".tmp" name and renamed into
// place once it and the folder are on the disk: a journal under its own name always
// holds the whole plan. Every line is one record, its fields separated by a tab
// (no name holds a tab or a line break, and no CP932 trail byte is one); the names
// are CP932, as the pass gives them:
//
//   fylora-journal 1                           the format and its version
//   pass <kind> <pid> <unix seconds> <moves>   kind is "rename", "undo" or "recovery"
//   target <folder>                            the target folder, as typed
//   folder <id> <folder>                       each folder of the plan once, ids from 0
//   move <i> <from folder> <to folder> <file> <raw> <from name> <to name>
//                                              the plan, i from 0; file is the
//                                              source's device and inode
//                                              ("<dev>.<ino>", hexadecimal, "0.0" when
//                                              it was not found), which tells the file
//                                              from another under its names later; raw
//                                              is 1 when the old name is raw
//                                              Shift-JIS on disk
//   park <i> <path>                            move i's file goes to this temporary
//                                              name next (durable before it does)
//   done <i> <fingerprint>                     move i's file is at its destination,
//                                              with this fingerprint (hexadecimal)
//   left <i> <fingerprint> <path>              move i's file stays under path
//   complete                                   the pass ended (for a pass that did not,
//                                              once a later start settled it: then the
//                                              done records of what that moved precede)
//   back <n>                                   the n-th done or left record was taken
//                                              back by an undo
//   undone                                     the whole pass was taken back
//
// The progress records are written in batches, each when the move pass has made its
// copies durable (and at the latest every few thousand files), so a record never
// claims more than the disk holds once the pass has ended; a last line cut short by a
// crash is no record. Anything else that does not read as above makes the file
// damaged: it is set aside, never used to move a file.

#include "engine/RenamePlan.h"

#include "platform/fileidentity.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A pass of 変換, an undo, or the moves that settle a pass that did not end (whose
// files the undo of that pass takes back).
enum class PassKind : std::uint8_t { Rename, Undo, Recovery };

// The folder of the journals, native; empty when neither $XDG_STATE_HOME (absolute)
// nor $HOME is set.
std::string JournalFolder();

// The journal being written by a pass. Every call answers 0 or the errno value that
// kept the journal from the disk; after a failure the journal takes no more records.
class PassJournal {
public:
    PassJournal() = default;
    PassJournal(const PassJournal&) = delete;
    PassJournal& operator=(const PassJournal&) = delete;
    ~PassJournal();

    // Writes the plan into a new journal in folder (made if missing) and makes it
    // durable; only then may the first file move.
    int Begin(const std::string& folder, PassKind kind, const CString& targetDir, std::span<const PlannedMove> moves,
              const std::vector<bool>& rawSources);

    // Buffered until the next Flush.
    void Done(std::size_t index, std::uint64_t fingerprint);
    void Left(std::size_t index, std::uint64_t fingerprint, const CString& path);
    // Written and made durable at once: the file goes to that name next.
    int Park(std::size_t index, const CString& temporary);
    // Writes the buffered records, and makes them durable when durable is true.
    int Flush(bool durable);
    // Whether enough records wait for a flush of their own.
    bool FlushDue() const;
    // Makes the pass's file systems durable, then records that the pass ended.
    int Complete();

    int Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    // A tab or a line break inside a path would cut its record; such a path (no list
    // holds one, but a folder may be named so) is not written, and the pass not run.
    static bool BreaksRecord(std::string_view text);
    // Adds the folder records of the plan to records, then its move records in chunks;
    // false when a path would break its record.
    bool MoveRecords(std::span<const PlannedMove> moves, const std::vector<bool>& rawSources,
                     std::vector<std::string>& records);
    // Appends text, and makes it durable when durable is true.
    int Write(const std::string& text, bool durable);

    int m_fd = -1;
    int m_error = 0;
    std::size_t m_buffered = 0;
    std::string m_path;
    std::string m_buffer;
    std::vector<CString> m_folders;
};

// A journal as read back.
struct JournalContents {
    // Where the file of one done or left record is now, in the order of the records.
    struct Outcome {
        std::uint32_t move = 0;
        std::uint64_t fingerprint = 0;
        CString temporary; // empty for a done record
    };
    PassKind kind = PassKind::Rename;
    long pid = 0;
    std::int64_t time = 0;
    CString targetDir;
    std::vector<PlannedMove> moves;
    std::vector<bool> rawSources;
    std::vector<platform::FileIdentity> sourceFiles; // per move, as the plan found it
    std::vector<std::pair<std::uint32_t, CString>> parked;
    std::vector<Outcome> outcomes;
    std::vector<bool> takenBack; // per outcome
    bool complete = false;
    bool undone = false;
};

// Reads a journal; empty when it cannot be read or is damaged.
std::optional<JournalContents> ReadJournal(const std::string& path);

// The journals in folder, oldest first (native paths).
std::vector<std::string> JournalFiles(const std::string& folder);

// Appends "back" records for these outcomes, and "undone" when all is true, durably.
int NoteTakenBack(const std::string& journal, const std::vector<std::uint32_t>& outcomes, bool all);

// Marks the journal of a pass that did not end complete once what it left is settled:
// first a done record for each of these moves (index and fingerprint) whose file has
// reached its new place since, then, when undone is true, taken back as a whole;
// durably.
int MarkComplete(const std::string& journal, const std::vector<std::pair<std::uint32_t, std::uint64_t>>& arrived,
                 bool undone);

// Renames a damaged journal so that it is no longer read (".damaged" after its name,
// then a number if that is taken); answers the new path, empty when it failed.
std::string SetJournalAside(const std::string& path);

// Removes the oldest complete journals beyond keep, and the plans whose writing was
// cut short by the end of their process (which moved no file).
void PruneJournals(const std::string& folder, std::size_t keep = 20);
