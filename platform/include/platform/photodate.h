#pragma once

// The date a photo was taken, read from the Exif block of the file itself, which
// keeps it through every copy, unlike the file's own time; for a video, the time
// its container says it was recorded. A file whose date cannot be read falls back
// to its last-write time, and the date says so and why.

#include "platform/types.h"

#include <cstdint>
#include <string_view>

namespace platform {

// Where a date came from, in the order the tags are asked: DateTimeOriginal (the
// shutter), DateTimeDigitized, then DateTime, which an editor rewrites on every save.
enum class DateSource : std::uint8_t {
    Unread = 0,
    Original,
    Digitized,
    Changed,  // the Exif DateTime tag
    Recorded, // a video's creation time in its container (mp4, mov), which is UTC
    FileTime, // the file's last-write time, the fallback
    None,     // neither a tag nor the file's time could be read
};

// Why a date is the fallback.
enum class FallbackReason : std::uint8_t {
    None = 0,
    NoDateTag,  // an image whose metadata holds no date
    NotImage,   // no image this reader knows
    Damaged,    // metadata that does not parse
    TooLarge,   // metadata larger than any camera writes, left unparsed
    Unreadable, // the file cannot be opened or read
};

// A date of the local calendar packed into eight bytes, so that a list of a million
// rows can keep one per row. Dates with a zone (OffsetTime* tags) are taken to this
// machine's local time, so that photos of cameras set to different zones interleave.
struct PhotoDate {
    std::uint64_t year : 14 = 0;
    std::uint64_t month : 4 = 0;
    std::uint64_t day : 5 = 0;
    std::uint64_t hour : 5 = 0;
    std::uint64_t minute : 6 = 0;
    std::uint64_t second : 6 = 0;
    std::uint64_t millisecond : 10 = 0;
    std::uint64_t source : 3 = 0; // DateSource
    std::uint64_t reason : 3 = 0; // FallbackReason

    DateSource Source() const { return DateSource(source); }
    FallbackReason Reason() const { return FallbackReason(reason); }
    bool Known() const { return Source() != DateSource::Unread && Source() != DateSource::None; }
    // Orders by the moment alone: equal moments compare equal whatever their source.
    std::uint64_t Key() const
    {
        return ((((((std::uint64_t(year) * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second) * 1024) +
               millisecond;
    }
    // The calendar day alone, for numbers that restart each day.
    std::uint32_t DayKey() const { return std::uint32_t((year * 16 + month) * 32 + day); }
};
static_assert(sizeof(PhotoDate) == 8);

// The Exif block of a JPEG sits in one APP1 segment, whose length field caps it at
// 64 KiB; the segments before it are searched only this far into the file.
inline constexpr std::size_t kPhotoMetadataBound = 1024 * 1024;

// Reads the date taken of the file at an internal path; withFallback false leaves a
// file without a readable date at DateSource::None (with its reason) instead of its
// last-write time. Safe to call from several threads at once.
PhotoDate readPhotoDate(const CString& internalPath, bool withFallback);

// The same for a file held in memory (no fallback: a date not found is
// DateSource::None with its reason). A JPEG may be given as its first bytes only;
// bytes that end inside the segments the reader needs count as damaged.
PhotoDate photoDateFromBytes(std::string_view bytes);

} // namespace platform
