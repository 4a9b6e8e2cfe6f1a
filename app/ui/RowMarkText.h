#pragma once

// What the file list's tooltip tells of a row's mark: why its rename will fail, or
// where it will go when that needs saying.

#include "engine/RowMarks.h"

#include <QString>

// Empty for a row that will simply be renamed, or left as it is.
QString MarkReason(RowMark mark);
