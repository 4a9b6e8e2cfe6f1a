#pragma once

// Moving one file to a new path without ever replacing or losing a file. A plain
// rename on this platform silently replaces whatever the destination names, so every
// way of moving here refuses an existing destination, and a move to another disk
// removes the source only once a complete copy is safely on that disk.

#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class MoveResult : std::uint8_t {
    Moved,
    DestinationExists, // a file, folder or link of that name is already there
    SourceMissing,     // the file has vanished, or its folder has
    FolderMissing,     // the destination's folder does not exist
    PermissionDenied,  // includes a read-only disk
    NameTooLong,
    NoSpace,           // the disk or the user's quota is full
    NotRegularFile,    // only regular files can be copied to another disk
    InUse,             // another program has the file open for writing, or changed or
                       // replaced it while it was being copied
    InvalidName,       // a last path component that is empty, "." or ".."
    InvalidPath,       // a path that does not convert to a native name exactly
    // Told by a pass that compares names as a disk ignoring letter case does:
    CaseClash,                // the name is taken by one that differs only in case
    CaseClashWithEarlierMove, // an earlier move of the pass went to a name that differs only in case
    // Refused before the move, since the destination's disk cannot hold the name
    // (platform::NameFault):
    RefusedCharacter,
    TrailingDotOrSpace,
    NameTooLongForDisk,
    // Refused before the move, since no folder could hold the name as one entry
    // (fileNameRefusal):
    SeparatorInName,     // a "\" or "/" would send the file into another folder
    UnlistableCharacter, // a "*" or a control character, which the list leaves out
    Other,
};

// Renames the entry at the internal path from the form its name has on disk to the
// CP932 bytes themselves, the raw form an archive made on Windows unpacks to: the
// undo of a pass that wrote such a name anew in UTF-8. Never replaces a file; Moved
// also when the name is raw already or reads alike in every form (ASCII).
MoveResult writeNameAsRaw(const CString& path);

// Why a converted CP932 file name cannot be appended to a folder as one path
// component, if it cannot: InvalidName when it is empty, "." or ".."; SeparatorInName
// when it holds "\" or "/" (whole characters, so the trail byte 0x5C of a
// double-byte character does not count); UnlistableCharacter when it holds "*" or a
// control character. Callers check a name with this before they build the path
// around it, since a separator inside the name would move the file somewhere else.
std::optional<MoveResult> fileNameRefusal(std::string_view cp932Name);
inline bool isSafeFileName(std::string_view cp932Name)
{
    return !fileNameRefusal(cp932Name);
}

} // namespace platform
