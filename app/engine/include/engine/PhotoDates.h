#pragma once

// The dates taken of a list's files, read on every core, and the prefix text a
// date makes.

#include "engine/ListRow.h"

#include "platform/photodate.h"

#include <span>
#include <string_view>
#include <vector>

// The format presets the dialog offers; "%Y %m %d %H %M %S" stand for the year,
// month, day, hour, minute and second, "%f" for the milliseconds and "%%" for "%".
inline constexpr std::string_view kPhotoDatePresets[] = {
    "%Y%m%d_%H%M%S",
    "%Y%m%d_%H%M%S_%f",
    "%Y-%m-%d",
    "%Y\x94\x4e%m\x8c\x8e%d\x93\xfa", // 年 月 日
};

// Reads the date taken of every row's file below targetDir, each row on its own, on
// every core; dates[i] belongs to rows[i].
std::vector<platform::PhotoDate> ReadPhotoDates(std::string_view targetDir, std::span<const ListRow> rows,
                                                bool withFallback);

// The order of the rows by date taken: equal dates keep the order they had, and the
// rows without a date follow the others, in their order too.
std::vector<std::size_t> DateOrder(std::span<const platform::PhotoDate> dates);

// The text of date by format (CP932). A "%" before any other character, or at the
// end, stays as it is.
CString FormatPhotoDate(std::string_view format, platform::PhotoDate date);
