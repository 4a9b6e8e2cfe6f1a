#pragma once

// The batch rename as a plan: which file of which row goes where, built from the rows
// and the places of the pass, and run through one move pass with an observer that
// hears the outcome of every row. The run never replaces a file: a move that waits
// for its destination to be freed by another row runs after that row, a ring of rows
// that wait for each other is broken through a temporary name, and whatever cannot
// be done leaves the file where it was.

#include "engine/ConvertSettings.h"
#include "engine/ListRow.h"

#include "platform/diskrules.h"
#include "platform/filemove.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Where the files of a pass are and where they go.
struct RenamePlaces {
    CString targetDir;  // the target folder, as its edit box holds it
    CString outputBase; // the output folder when one is chosen and given; empty otherwise
};

// The places as the settings give them: the output folder counts only when it is
// chosen and its text is not empty.
RenamePlaces PlacesFor(const ConvertSettings& settings);

// A file below the target folder: the target folder, a backslash, the relative folder
// (empty, or a backslash before each folder name) followed by a backslash when it is
// not empty, and the file name.
CString PathBelowTarget(std::string_view targetDir, std::string_view folder, std::string_view name);

// Where a row's file goes: straight into the output folder when one is given,
// whatever subfolder the file came from; otherwise into the row's output path
// (column 2) below the target folder.
CString DestinationPath(const RenamePlaces& places, const ListRow& row);

// Whether the conversion left the row as it was: a row whose texts did not fit keeps
// its current path and name in columns 2 and 3, and such a row must not be carried
// into the output folder either. The pass skips such a row like one whose destination
// is its source.
bool RowUnchanged(const ListRow& row);
bool RowUnchanged(std::string_view currentPath, std::string_view currentName, std::string_view outputPath,
                  std::string_view convertedName);

// One move of a plan. A refused move is not tried: its converted name is no single
// file name (it would put the file into another folder than the one chosen), or
// one the destination's disk cannot hold, which a driver might mangle or refuse
// with a file lost.
struct PlannedMove {
    std::uint32_t row = 0;
    CString source;
    CString destination;
    // Why the move is not tried, when it is not: InvalidName, SeparatorInName,
    // UnlistableCharacter, RefusedCharacter, TrailingDotOrSpace or NameTooLongForDisk.
    std::optional<platform::MoveResult> refusal{};
    // How the disks of the source's and the destination's folders compare names:
    // moves wait for each other by names as those compare them.
    platform::CaseFolding sourceFolding = platform::CaseFolding::None;
    platform::CaseFolding destinationFolding = platform::CaseFolding::None;
};

// The moves of every row that changes, in list order; unchanged rows are left out,
// except a row whose file name is raw Shift-JIS on disk: it moves to the same name,
// which writes that name in UTF-8. Each folder's disk rules are read once.
std::vector<PlannedMove> BuildRenamePlan(std::span<const ListRow> rows, const RenamePlaces& places);

// Notes in each move how the disks of its source's and destination's folders fold
// case, each folder looked up once. BuildRenamePlan does so; a plan made from a
// record (an undo, the recovery of a pass) does it before it runs.
void NoteCaseFolding(std::span<PlannedMove> moves);

class RenameObserver {
public:
    virtual ~RenameObserver() = default;
    // The final outcome of the planned move at index: Moved, or why the file is still
    // at its source. A refused move is reported with its refusal. Where the disk ignores
    // case, a name found taken by one differing only in case is CaseClash, or
    // CaseClashWithEarlierMove where the first move to claim it went there. Every move that the
    // run reaches is reported exactly once, when its outcome is known (a move to
    // another file system may be reported after later ones).
    virtual void moveFinished(std::size_t index, platform::MoveResult result) = 0;
    // A file of a ring of moves that could neither reach its destination nor go back
    // to its own name: it stays whole under temporary. Its move is reported failed.
    virtual void leftUnderTemporary(std::size_t index, const CString& temporary)
    {
        (void)index;
        (void)temporary;
    }
    // The planned move at index found a new version saved in place of its file, and
    // its name taken by yet another file when that version was to get it back: the
    // version is kept under path beside it (as MovePass::Observer hears it). Heard
    // before the move is reported failed.
    virtual void newVersionKeptAs(std::size_t index, const CString& path)
    {
        (void)index;
        (void)path;
    }
    // The fingerprint of the file of the planned move at index, taken where the move
    // left it, heard just before that move's outcome when the run took it (a run
    // under RunJournaledPlan takes one of every file that moved); an observer that
    // needs it too spares the file a second look-up.
    virtual void fingerprintTaken(std::size_t index, std::uint64_t fingerprint)
    {
        (void)index;
        (void)fingerprint;
    }
    // Bytes of file data copied to another file system so far.
    virtual void bytesCopied(std::uint64_t total) { (void)total; }
    // The move pass has made its copies to another disk durable, and the outcomes
    // heard so far are final on the disk as far as those copies go.
    virtual void batchFlushed() {}
    // The file of the planned move at index is about to go to temporary, a step of a
    // ring. False keeps it where it is: the ring is not started.
    virtual bool parking(std::size_t index, const CString& temporary)
    {
        (void)index;
        (void)temporary;
        return true;
    }
    // Asked before each file; true ends the run after the file in hand. The moves
    // not reached are not reported.
    virtual bool stopRequested() { return false; }
};

// Runs the moves in list order, except that a move whose destination is the source
// of another move (a name equal to it as the disk compares names) waits until that
// one is done, and a ring of such moves goes
// through a temporary name beside the first member's source. Of the moves that share
// a destination, each later one in list order waits for the one before it, where the
// kernel refuses it unless the earlier ones failed; the moves waiting for its source
// follow it. A ring is not started when one of its names is held in another form
// beside it (a twin the list leaves out), since the step into that name would be
// refused: its moves fail and every file stays where it is.
// Answers whether the run was stopped.
bool RunRenamePlan(std::span<const PlannedMove> moves, RenameObserver& observer);
