#pragma once

// What tells a file from every other file and from itself once changed, so that the
// undo of a pass moves back only the very file the pass left where it is.

#include "platform/filesystem.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>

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

} // namespace platform
