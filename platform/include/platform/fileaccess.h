#pragma once

// Creating a folder and opening a file by internal path, for the batch rename's
// output folder and the text export.

#include "platform/types.h"

#include <cstdio>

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

} // namespace platform
