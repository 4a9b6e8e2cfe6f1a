#pragma once

// The words the tool prints for what happens to a row: the same in every output
// format, so that a script can match them. A row that fails, or would, says why.

#include "engine/Conversion.h"
#include "engine/RowMarks.h"

#include "platform/filemove.h"

#include <string_view>

// What the batch rename would do with a row as marked; cut is the text that kept a
// row marked NotConverted from being converted.
std::string_view MarkWord(RowMark mark, CutText cut);

// Why a move failed, as the pass heard it. takenByEarlierRow: an earlier row of the
// same pass took the name.
std::string_view MoveFailureWord(platform::MoveResult result, bool takenByEarlierRow);

// The word of a row whose name stays but is written anew in UTF-8, composed.
inline constexpr std::string_view kRepairsWord = "repairs-name";
// The word of a row the pass renamed.
inline constexpr std::string_view kRenamedWord = "renamed";
// The word of a row a stopped pass did not reach.
inline constexpr std::string_view kNotReachedWord = "not-reached";
