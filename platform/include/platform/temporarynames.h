#pragma once

// The names under which a pass keeps a file of its own for a moment beside the
// file's place: a file renamed in two steps (a member of a ring of renames, a change
// of letter case on a disk that ignores case) parked until its new name is free, a
// copy to another disk until it is complete. A process that is killed meanwhile
// leaves the file under that name, so the name is visible (no leading dot) and tells
// a person which file it is and what happened to it: "<name>.fylora-<what>-<n>".
// Where the whole would not fit into one path component the old name is cut short,
// at a character boundary, so that a long name still gets a valid temporary one.

#include "platform/types.h"

#include <string_view>

namespace platform {

// What a temporary name says the file is.
inline constexpr std::string_view kSwapTemporary = "swap"; // a file parked on its way to its new name
inline constexpr std::string_view kPartTemporary = "part"; // an unfinished copy on another disk

// The temporary name for the CP932 file name cp932Name (one path component): short
// enough that its native form, in whichever spelling it is written on disk, stays
// within the byte limit of a name.
CString temporaryName(std::string_view cp932Name, std::string_view what, unsigned number);

} // namespace platform
