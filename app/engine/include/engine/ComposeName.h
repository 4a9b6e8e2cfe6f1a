#pragma once

#include "engine/NameRecord.h"
#include "platform/types.h"

// Joins an output record's pieces into its name: front number, prefix, the pieces in
// entry order, number behind, extension. 1, or kTextCut when the name did not fit
// its field (it then holds the longest whole-character prefix that fits).
int ComposeName(NameRecord& rec, const CUIntArray& entries);
