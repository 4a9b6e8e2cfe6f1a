#pragma once

// What the batch rename would do with each row, worked out whenever the converted
// list is recomputed, so that a row that will fail shows why before 変換. The marks
// are advice: they read the disk from a snapshot, and the pass itself still relies on
// the kernel never replacing a file.

#include "engine/ListRow.h"
#include "engine/RenamePlan.h"

#include "platform/types.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

enum class RowMark : std::uint8_t {
    Unchanged,         // skipped: the row leaves its file as it is
    Renames,
    NotConverted,      // a text did not fit, so the row keeps its current name
    SameDestination,   // an earlier row has the same destination
    DestinationExists, // a file of that name is there and the pass does not move it away
    FolderMissing,     // the destination folder does not exist
    InvalidName,       // empty, ".", "..", a separator or a control character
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
    void Clear();

private:
    void Rehash(std::size_t slots);

    std::vector<std::uint64_t> m_slots; // a power of two long
    std::size_t m_count = 0;
};

// The names in the destination folders as they were when each folder was first
// asked about since the last Clear: the dialog clears it on every list refill. The
// output folder is read again whenever its text changes.
class FolderSnapshot {
public:
    void Clear();

    // Reads a folder below the target folder (relative, as column 2 holds it) unless
    // it is known; answers whether it exists.
    bool ReadRelative(std::uint64_t folderKey, const CString& targetDir, std::string_view folder);
    // Reads the output folder when its text is not the one last read.
    bool ReadOutput(const CString& outputFolder);

    bool HasRelative(std::uint64_t nameKey) const { return m_relativeNames.Contains(nameKey); }
    bool HasOutput(std::uint64_t nameKey) const { return m_outputNames.Contains(nameKey); }

private:
    CString m_targetDir;
    std::unordered_map<std::uint64_t, bool> m_relativeFolders; // folder key: exists
    KeySet m_relativeNames;
    bool m_outputRead = false;
    bool m_outputExists = false;
    CString m_outputFolder;
    KeySet m_outputNames;
};

// The marks of one list. The set-up walks the rows once in list order: it reads the
// destination folders the snapshot does not know yet, marks what a row decides on
// its own (unchanged, not converted, a refused name, a missing folder), and notes
// the first row for every destination and which sources are moved away. Mark then
// decides each remaining row on its own, so rows can be marked in any order or at
// the same time.
class RowMarker {
public:
    // marks holds one entry per row; an entry that is NotConverted stays so (the
    // converted-list pass sets those).
    RowMarker(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::span<const RowMark> converted);

    RowMark Mark(std::size_t row) const;

private:
    // One destination: the first row that takes it, and whether the file of that
    // name is the source of a row that moves (and so is moved away).
    struct Claim {
        std::uint64_t key = 0;
        std::uint32_t firstRow = 0; // 1 + the row; 0: an empty slot
        bool movedAway = false;
    };
    Claim& Insert(std::uint64_t key);
    Claim* Find(std::uint64_t key);
    const Claim* Find(std::uint64_t key) const;

    std::vector<RowMark> m_decided;
    std::vector<std::uint64_t> m_destinations;
    std::vector<Claim> m_claims; // open addressing, a power of two long
    const FolderSnapshot& m_snapshot;
    bool m_toOutput = false;
};

// Marks every row: the set-up, then Mark for each row.
void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::vector<RowMark>& marks);
