#pragma once

// The file-system boundary: the only code that talks to the operating system about
// files. Paths arrive as the system's CP932 text with "\" as separator; every "\"
// (a whole character, never the trail byte of a double-byte one) becomes "/" and the
// text becomes UTF-8 on the way out. Names coming back are converted to CP932, and a
// name the system could not hold unchanged is never handed back at all.

#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The native (UTF-8, "/"-separated) form of an internal path; empty when the path
// holds bytes that do not convert exactly.
std::optional<std::string> nativePath(std::string_view internalPath);

// The internal (CP932) form of a native path; "/" stays as it is, since the
// boundary accepts both separators. Empty when the text cannot be held.
std::optional<CString> internalPath(std::string_view nativePathText);

struct DirEntry {
    CString name;           // CP932
    bool isDirectory = false; // a folder, or a link that points at one
    bool isSymlink = false;
};

// Whether a name read from the platform can stand inside the system: it converts
// exactly, and holds neither "\" (our separator) nor a control byte 0x01-0x1F.
std::optional<CString> holdableName(std::string_view nativeName);

// Lists the entries of a folder, without "." and "..", in the platform's order.
// Names that cannot be held are left out. False when the folder cannot be read.
bool listDirectory(const CString& folder, std::vector<DirEntry>& entries);

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t lastWriteSeconds = 0; // UTC seconds since 1970-01-01
    std::uint32_t lastWriteNanoseconds = 0;
    bool isDirectory = false;
};

// Looks a path up, following links. Empty when nothing is there.
std::optional<FileStatus> statPath(const CString& path);

// Whether anything of that name exists (a dangling link counts).
bool pathExists(const CString& path);

} // namespace platform
