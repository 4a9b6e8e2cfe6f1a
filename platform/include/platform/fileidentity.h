#pragma once

// What tells a file from every other file and from itself once changed, so that the
// undo of a pass moves back only the very file the pass left where it is.

#include "platform/filesystem.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// A digest of the entry at an internal path (a link is taken as itself): its device
// and inode, its size and its modification and change times. Another file, or the
// same file written, truncated, touched or given other permissions, answers another
// digest. Empty when nothing is at path. The path is resolved through paths, which
// looks each folder up once for the many files of a pass.
std::optional<std::uint64_t> fileFingerprint(const CString& path, PathResolver& paths);

// Which file is at an internal path, whatever its name and content: its device and
// inode, which a rename within one file system keeps. Empty when nothing is there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const CString& path, PathResolver& paths);

// Answers fileIdentity for the many files of a pass, reading each folder's listing
// once instead of looking up every file. The listing is trusted only on the file
// systems that number its entries with the very inodes a look-up gives, and only once
// one look-up per folder has agreed with it; anywhere else each file is looked up.
class IdentityReader {
public:
    std::optional<FileIdentity> identity(const CString& path);

private:
    struct Folder {
        std::string native; // resolved, with its trailing "/" (empty for no folder)
        bool listed = false; // the listing below may be trusted
        bool confirmed = false; // a look-up has agreed with it
        std::uint64_t device = 0;
        std::unordered_map<std::string, std::uint64_t> inodes; // native name to inode
    };
    // The folder of an internal path, read when it is first named; a pass names its
    // folders one after another, so the last one is kept at hand.
    Folder& folderOf(std::string_view internalFolder);

    PathResolver m_paths;
    std::unordered_map<std::string, Folder> m_folders; // by internal path
    std::string m_lastFolder;
    Folder* m_last = nullptr;
};

} // namespace platform
