// The reading of a photo's date over arbitrary bytes, taken as a file: the JPEG
// segment walk, the date tags read from the TIFF structure of its Exif block and
// the date texts in them, and for other bytes Exiv2's readers of the other formats
// and the movie header of mp4/mov.
// Whatever the bytes, the reader answers without crashing; a date it finds is a real
// calendar date with its source among the tags, one it does not find says why, and a
// second read gives the same answer.

#include "FuzzCheck.h"

#include "platform/photodate.h"

#include <cstring>

using platform::DateSource;
using platform::FallbackReason;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = InputText(data, size);
    const platform::PhotoDate date = platform::photoDateFromBytes(bytes);
    const DateSource source = date.Source();
    if (date.Known()) {
        FUZZ_CHECK(source == DateSource::Original || source == DateSource::Digitized || source == DateSource::Changed ||
                   source == DateSource::Recorded);
        FUZZ_CHECK(date.Reason() == FallbackReason::None);
        FUZZ_CHECK(date.year >= 1 && date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
        FUZZ_CHECK(date.hour <= 23 && date.minute <= 59 && date.second <= 59 && date.millisecond <= 999);
    } else {
        FUZZ_CHECK(source == DateSource::None);
        FUZZ_CHECK(date.Reason() != FallbackReason::None && date.Reason() != FallbackReason::Unreadable);
    }
    const platform::PhotoDate again = platform::photoDateFromBytes(bytes);
    FUZZ_CHECK(std::memcmp(&date, &again, sizeof date) == 0);
    return 0;
}
