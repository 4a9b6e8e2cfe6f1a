#pragma once

// What the file system of a folder is and which rules its names follow. Photos come
// on SD cards and USB sticks (exFAT, FAT32) and NTFS drives, whose names follow
// Windows' rules rather than this platform's, and whose drivers (often through FUSE)
// lack some of the calls a safe move uses. Marks and moves consult these rules to
// tell beforehand what such a disk will refuse.

#include "platform/types.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

enum class DiskKind {
    Unix,      // ext4, XFS, Btrfs, tmpfs and the like: names are bytes, case counts
    ExFat,
    Fat,       // FAT12/16/32 with long names
    Ntfs,
    FuseBlock, // a FUSE driver on a block device whose format could not be read
    Network,   // cifs/smb, nfs: the server's rules, unknown here
};

enum class LengthUnit { Bytes, Utf16Units };

struct DiskRules {
    DiskKind kind = DiskKind::Unix;
    std::string type;            // the type as the mount table names it ("ext4", "fuseblk")
    bool foldsCase = false;      // names that differ only in letter case name one file
    bool windowsNames = false;   // refuses " * : < > ? | and a name ending in a dot or a space
    std::size_t nameLimit = 255; // the longest name, in unit
    LengthUnit unit = LengthUnit::Bytes;
    bool noReplaceRenames = true;
    bool hardLinks = true;
    bool unnamedFiles = true;    // O_TMPFILE
    bool ownersAndModes = true;
    bool extendedAttributes = true;
};

// The rules of the file system that holds the folder (an internal path). Empty when
// the folder cannot be looked up.
std::optional<DiskRules> diskRulesOf(const CString& folder);

} // namespace platform
