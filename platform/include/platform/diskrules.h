#pragma once

// What the file system of a folder is and which rules its names follow. Photos come
// on SD cards and USB sticks (exFAT, FAT32) and NTFS drives, whose names follow
// Windows' rules rather than this platform's, and whose drivers (often through FUSE)
// lack some of the calls a safe move uses. Marks and moves consult these rules to
// tell beforehand what such a disk will refuse.

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// How a disk compares names that differ in letter case. FAT's drivers fold only the
// ASCII letters (and write no others through FUSE); exFAT and NTFS drivers fold by
// the upper-case table on the disk, which is Unicode's simple upper-case mapping.
enum class CaseFolding : std::uint8_t { None, Ascii, Unicode };

struct DiskRules {
    DiskKind kind = DiskKind::Unix;
    std::string type;            // the type as the mount table names it ("ext4", "fuseblk")
    CaseFolding folding = CaseFolding::None; // names that differ only in case name one file
    bool windowsNames = false;   // refuses " * : < > ? | and a name ending in a dot or a space
    std::size_t nameLimit = 255; // the longest name, in unit
    LengthUnit unit = LengthUnit::Bytes;
    bool noReplaceRenames = true;
    bool hardLinks = true;
    bool unnamedFiles = true;    // O_TMPFILE
    bool ownersAndModes = true;
    bool extendedAttributes = true;

    friend bool operator==(const DiskRules&, const DiskRules&) = default;
};

// The rules of the file system that holds the folder (an internal path). Empty when
// the folder cannot be looked up.
std::optional<DiskRules> diskRulesOf(const CString& folder);

// The rules of many folders, for the marks and a pass, which ask about every folder
// their files go to: each file system's entry in the mount table is read once, and
// each folder costs only the calls that tell its own flags. Safe to ask from several
// threads at once.
class DiskRulesCache {
public:
    std::optional<DiskRules> rulesOf(const CString& folder);
    // The rules of the folder, or where it does not exist (an output folder that a
    // pass is to make) those of the folder it would be made in; plain rules of this
    // platform's own disks where neither can be looked up.
    DiskRules rulesOfFolderOrParent(const CString& folder);
    // Forgets every disk: another may be mounted under a device number since.
    void clear();

private:
    std::optional<DiskRules> rulesOfNative(const std::string& folder);

    std::mutex m_mutex;
    std::unordered_map<std::uint64_t, DiskRules> m_byDevice;
};

// Why a disk cannot hold a name, as its rules tell before any call is made.
enum class NameFault : std::uint8_t {
    None,
    RefusedCharacter,   // one of " * : < > ? |, which Windows' names do not take
    TrailingDotOrSpace, // Windows drops a last dot or space, and then finds another file
    TooLong,            // over the disk's limit in its own units
};

// The fault of a CP932 file name (one that isSafeFileName takes) on the disk. The
// length counts the name as it is written in UTF-8 by the Windows mapping, which is
// the longer of the two where they differ.
NameFault nameFault(std::string_view cp932Name, const DiskRules& rules);

// Whether every name the other checks take, of at most kShortNameBytes, is a name
// this disk holds as it is and compares byte for byte: then only longer names need a
// look (nameFault).
inline constexpr std::size_t kShortNameBytes = 85; // three UTF-8 bytes a CP932 byte at most
bool takesShortNamesAsTheyAre(const DiskRules& rules);

// The name as a disk folding case this way compares it: two CP932 names are one file
// there exactly when these are equal. A text to compare, never to show: the name
// itself where case counts, its ASCII letters in upper case for Ascii, and for
// Unicode its UTF-8 in upper case by ICU's mapping, the one the disks' tables follow.
std::string comparedName(std::string_view cp932Name, CaseFolding folding);

} // namespace platform
