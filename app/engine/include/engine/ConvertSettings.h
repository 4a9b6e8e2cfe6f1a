#pragma once

#include "platform/types.h"

#include <cstddef>
#include <string_view>

// The standard delimiters the dialog starts with and returns to after a refusal.
inline constexpr std::string_view kDefaultStdDelims = "_ -.~()@#";

// The digit counts the digits box admits. Only the box corrects its text into this
// range; the box starts empty, which reads as 0, and a conversion given 0 composes
// no sequence number.
inline constexpr int kMinDigits = 1;
inline constexpr int kMaxDigits = 10;

// The most bytes the specified delimiter string and its replacement may hold.
inline constexpr std::size_t kMaxMarkBytes = 3;

enum class PrefixMode { None = -1, AllDirs = 0, SubDir = 1, Custom = 2, PhotoDate = 3 };
enum class OutMode { None = -1, Same = 0, Other = 1 };

// The settings as the main dialog's controls hold them when a stage reads them.
// Texts are CP932 bytes.
struct ConvertSettings {
    CString targetDir;
    CString extensions;
    bool noSubdirs = false;
    CString stdDelims{kDefaultStdDelims};
    CString markDelim;
    bool useSeq = false;
    int digits = 0;
    bool seqPerDay = false; // the numbers restart on each new day taken, too
    bool usePrefix = false;
    PrefixMode prefixMode = PrefixMode::None;
    CString prefixText;
    CString dateFormat;       // the date-taken prefix's format (see FormatPhotoDate)
    bool dateFallback = true; // a file without a date taken is named by its last-write time
    bool replaceMark = false;
    CString replaceText;
    OutMode outMode = OutMode::Same;
    CString outDir;
    bool orderByDate = false; // the listed rows are put in the order of their dates taken

    bool operator==(const ConvertSettings&) const = default;

    bool DatePrefix() const { return usePrefix && prefixMode == PrefixMode::PhotoDate; }
    // Whether a rule reads the files' dates taken.
    bool ReadsDates() const { return DatePrefix() || (useSeq && seqPerDay) || orderByDate; }
};
