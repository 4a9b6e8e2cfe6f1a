#pragma once

// What the batch rename would do with each row, worked out whenever the converted
// list is recomputed, so that a row that will fail shows why before 変換. The marks
// are advice: they read the disk from a snapshot, and the pass itself still relies on
// the kernel never replacing a file.

#include "engine/ListRow.h"
#include "engine/RenamePlan.h"

#include "platform/diskrules.h"
#include "platform/types.h"

#include <cstdint>
#include <future>
#include <span>
#include <unordered_map>
#include <vector>

enum class RowMark : std::uint8_t {
    Unchanged,         // skipped: the row leaves its file as it is
    Renames,
    IntoNewFolder,     // renames into the output folder, which 変換 offers to create
    NotConverted,      // a text did not fit, so the row keeps its current name
    InvalidName,       // empty, "." or ".."
    SameDestination,   // an earlier row has the same destination
    DestinationExists, // a file of that name is there and the pass does not move it away
    FolderInTheWay,    // a folder of that name is there
    FolderMissing,     // the destination folder does not exist, and 変換 cannot make it
    WaitsForFailedRow, // the file of that name is another row's, and that row will fail
    // On a disk that ignores letter case:
    CaseClashWithRow,  // an earlier row's destination differs only in case
    CaseClash,         // a file or folder whose name differs only in case is there
    // Names the destination's disk cannot hold:
    RefusedCharacter,   // " * : < > ? | on Windows' disks
    TrailingDotOrSpace, // a last dot or space on Windows' disks
    NameTooLongForDisk, // over the disk's limit in its own units
    // Names no folder holds as one entry:
    SeparatorInName,     // a "\" or "/", which would send the file into another folder
    UnlistableCharacter, // a "*" or a control character, which the list leaves out
};

inline bool WillFail(RowMark mark)
{
    return mark >= RowMark::NotConverted;
}

// A set of 64-bit keys, open addressing. Key 0 is stored as 1; a key stands for a
// hashed folder and name, so a clash of two names can at worst give a wrong mark.
class KeySet {
public:
    void Reserve(std::size_t count);
    void Insert(std::uint64_t key);
    bool Contains(std::uint64_t key) const;

private:
    void Rehash(std::size_t slots);

    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

// The names in the destination folders as they were when each folder was first
// asked about since the last Clear: the dialog clears it on every list refill. The
// output folder is read again whenever its text changes.
// What a snapshot knows of one folder. Its names are keyed as its disk compares them.
struct SnapshotFolder {
    bool exists = false;
    bool creatable = false; // missing, and 変換 can make it: one level, below a folder
    platform::DiskRules rules; // of its disk (of the folder above, where it is to be made)
    KeySet names;   // NameKey of the folder and each entry's name
    KeySet folders; // the names of the folders among them
    KeySet twinned; // the names the folder also holds in another form, which stay taken
    KeySet exactNames; // where the disk folds case: each entry's name byte for byte
};

class FolderSnapshot {
public:
    using Folder = SnapshotFolder;

    FolderSnapshot() = default;
    FolderSnapshot(const FolderSnapshot&) = delete;
    FolderSnapshot& operator=(const FolderSnapshot&) = delete;
    ~FolderSnapshot();

    void Clear();

    // Starts reading folders below the target folder (relative texts, as column 0
    // holds them) on other threads, so that a list refill can go on meanwhile; the
    // next ReadRelative takes what they read.
    void Prefetch(const CString& targetDir, std::vector<CString> folders);

    // Makes sure the folders below the target folder (keys and relative texts, as
    // column 2 holds them) are known, reading those that are not, several at once.
    void ReadRelative(const CString& targetDir, const std::vector<std::pair<std::uint64_t, std::string_view>>& folders);
    // A folder ReadRelative has made known.
    const Folder& Relative(std::uint64_t folderKey) const { return m_relative.at(folderKey); }
    // The output folder, read when its text is not the one last read.
    const Folder& Output(const CString& outputFolder);

private:
    // Waits for a prefetch and keeps what it read.
    void Collect();

    platform::DiskRulesCache m_disks;
    CString m_targetDir;
    std::unordered_map<std::uint64_t, Folder> m_relative;
    std::future<std::vector<std::pair<std::uint64_t, Folder>>> m_prefetch;
    CString m_prefetchTarget;
    bool m_outputRead = false;
    CString m_outputFolder;
    Folder m_output;
};

// The marks of one list. AddRows takes the converted list's rows at once and notes,
// on several threads, each row's destination and source; Finish then reads the
// destination folders the snapshot does not know yet and settles per destination
// folder the first row for every destination and which names are the sources of rows
// that move away, kept per folder so that rows of one folder meet in a small part of
// memory. MarkRange then decides each row on its own. A marker keeps its room from
// one list to the next; Release gives it back.
class RowMarker {
public:
    void Begin(const RenamePlaces& places);
    // Every row as the converted list now shows it, and the rows (ascending) the pass
    // could not convert. The marker reads the rows until Finish returns.
    void AddRows(std::span<const ListRow> rows, std::span<const std::size_t> unconverted);
    void Finish(FolderSnapshot& snapshot);
    // The marks of rows begin to end, into out. Each row is decided on its own from
    // what Finish noted, so ranges can be marked at the same time.
    void MarkRange(std::size_t begin, std::size_t end, RowMark* out) const;
    // The marks of every row, into out.
    void MarkAll(RowMark* out) const;
    void Release();

private:
    // The rows that go into one folder, and the part of the claims that is theirs:
    // for each destination name the first row that takes it, and whether the file of
    // that name is the source of a row that moves (and so is moved away).
    struct Group {
        std::uint64_t folderKey = 0;
        const FolderSnapshot::Folder* folder = nullptr;
        std::string_view text; // the relative folder, while the rows are added
        std::size_t rows = 0;
        std::size_t begin = 0;
        std::size_t slotCount = 0;
    };
    // A run of rows with one output path, or one current path.
    struct Run {
        std::size_t begin;
        std::uint64_t key; // the group's index, or the current path's folder key
    };
    struct ChunkRuns;
    // A row and the row whose file it waits for to move away.
    using Wait = std::pair<std::uint32_t, std::uint32_t>;
    static constexpr std::uint32_t kMovedAway = 0x80000000u;
    // What is known of a row whose destination another row's file frees, beside that
    // row's index: being worked out, or whether that file moves away after all.
    static constexpr std::uint32_t kWaitOnPath = 0xfffffffdu;
    static constexpr std::uint32_t kWaitFails = 0xfffffffeu;
    static constexpr std::uint32_t kWaitMoves = 0xffffffffu;
    static constexpr std::uint32_t kHomeBits = 0x7fffffffu; // the bits of a key its probe begins from

    std::size_t Start(const Group& group, std::uint64_t key) const;
    std::size_t Next(const Group& group, std::size_t at) const;
    std::size_t Slot(const Group& group, std::uint64_t key) const;
    RowMark OwnMark(const Group& group, std::size_t row) const;
    RowMark OwnMark(std::size_t row) const;
    std::uint64_t ExactKey(std::size_t row) const;
    RowMark MarkIn(const Group& group, std::size_t row) const;
    void NoteChunk(std::size_t begin, std::size_t end, std::span<const std::size_t> unconverted,
                   ChunkRuns& runs);
    void ApplyDiskRules(std::size_t begin, std::size_t end);
    void ApplyDiskRules(const Group& group, std::size_t row);
    void Claim(std::size_t begin, std::size_t end);
    void MarkMovedAway(std::size_t begin, std::size_t end, std::vector<Wait>& waits);
    void SettleWaits();
    Wait* WaitOf(std::uint32_t row);
    const Wait* WaitOf(std::uint32_t row) const;

    RenamePlaces m_places;
    // Per row: the destination's key as its disk compares names, or below 16 the mark
    // the row decided on its own.
    std::vector<std::uint64_t> m_keys;
    // Per row, where some destination folder ignores case: the key of the destination
    // name byte for byte. Empty where every one tells case.
    std::vector<std::uint64_t> m_exactKeys;
    // The rows whose new names are long enough for any disk to look at their length.
    std::vector<std::size_t> m_longNames;
    std::vector<Group> m_groups;
    std::unordered_map<std::uint64_t, std::uint32_t> m_groupByFolder;
    std::vector<Run> m_groupRuns;
    std::vector<Run> m_sourceRuns;
    std::vector<std::uint32_t> m_claims; // 1 + the first row, with kMovedAway; 0: empty
    // For each row whose destination is the source of a row that moves away, ordered
    // by row: that row, and once settled whether it does move away (kWaitMoves,
    // kWaitFails). Few rows wait, so they are kept apart from the rows.
    std::vector<Wait> m_waits;
    std::span<const ListRow> m_rows;
};

// Marks every row of a list at once. marks holds NotConverted for the rows the
// converted-list pass could not convert and receives every row's mark.
void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::vector<RowMark>& marks);
