#pragma once

// Creating a folder and opening a file by internal path, for the batch rename's
// output folder and the text export.

#include "platform/types.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Creates one folder level with the default permissions (0777 less the umask).
// False when it cannot be created: its parent is missing, something of that name is
// already there, the path does not convert, or permission is refused.
bool makeDirectory(const CString& path);

// Whether makeDirectory would make the folder: nothing of that name is there, and
// its parent is a folder that this process may write to.
bool canMakeDirectory(const CString& path);

// Opens a file as fopen does; null when it cannot be opened or the path does not
// convert. Text mode on this platform writes "\n" unchanged, so a caller that needs
// CR LF writes it itself and opens with "w+b", which stores exactly those bytes on
// every platform.
std::FILE* openFile(const CString& path, const char* mode);

// Makes content the whole of the file at nativePath, a file the user named in a file
// dialog rather than one of the system's texts. The content is written under a
// temporary name beside it ("<name>.fylora-part-<pid>"), flushed to the disk and only
// then renamed over the file of that name, so that a failure at any step (a full or
// read-only disk, a folder that may not be written) leaves that file as it was and no
// temporary file behind. 0, or the errno value of the step that failed.
int replaceFileContents(const std::string& nativePath, std::string_view content);

} // namespace platform
