#pragma once

// What the batch rename would do with each row, worked out whenever the converted
// list is recomputed, so that a row that will fail shows why before 変換. The marks
// are advice: they read the disk from a snapshot, and the pass itself still relies on
// the kernel never replacing a file.

#include <cstdint>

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
