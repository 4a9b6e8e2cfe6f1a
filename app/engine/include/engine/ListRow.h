#pragma once

// One row of the file list as plain texts, apart from any widget: the current path
// (relative to the target folder: empty, or a backslash before each folder name),
// the current file name, the output path and the converted file name, all CP932.

#include "platform/types.h"

#include <array>

enum ListColumn { kCurrentPath, kCurrentName, kOutputPath, kConvertedName, kListColumnCount };

using ListRow = std::array<CString, kListColumnCount>;
