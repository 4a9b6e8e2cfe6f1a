#pragma once

// The date tags of an Exif block, read straight from its TIFF structure in memory:
// the main image's directory and the Exif directory it points to, nothing else. A
// JPEG's Exif block is read this way rather than decoded whole by Exiv2, which would
// build every tag (maker notes and thumbnail included) of every photo in a list only
// for the three dates.

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::detail {

// One date tag's texts: the date, its sub-second digits and its zone, each empty
// where the block has no such tag.
struct DateTexts {
    std::string_view date, subSecond, offset;
};

// The tags in the order they are asked: DateTimeOriginal, DateTimeDigitized, DateTime.
using DateTagTexts = std::array<DateTexts, 3>;

struct ExifTiffReading {
    enum { Read, Damaged, NeedMore } outcome;
    DateTagTexts texts{}; // views into the block (Read)
};

// Reads the date tags of the TIFF structure of which the first bytes are at hand out
// of blockSize bytes; NeedMore when a tag lies in the part not at hand. A directory
// or value that lies outside the block leaves that tag out, as does a directory of
// a length no camera writes; a block whose header or main directory does not read is
// damaged.
ExifTiffReading readExifDateTags(std::string_view atHand, std::size_t blockSize);

} // namespace platform::detail
