// Reads the dates taken of every .jpg below a folder the way the program does: one
// Venloc walk, the rows made from its list, and the dates of all rows read on every
// core. bench/photo_dates.sh sets it beside exiftool over the same files. Prints,
// like `exiftool -r -DateTimeOriginal`, each file that has a DateTimeOriginal with
// that date, one "path<TAB>YYYY:MM:DD HH:MM:SS" line each, so that the two outputs
// can be compared; the times go to standard error as key=value pairs.
//   photo_dates_driver <folder>

#include "engine/PhotoDates.h"
#include "engine/RowsFromWalk.h"
#include "platform/codec.h"
#include "venloc/SerchFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const auto start = Clock::now();
    auto walker = std::make_unique<CSerchFiles>(folder.c_str(), "jpg", 32);
    WalkRows walked = RowsFromWalk(*walker->gFc_GetListFiles());
    walker.reset();
    const auto walkEnd = Clock::now();
    const std::vector<platform::PhotoDate> dates = ReadPhotoDates(folder, walked.rows, true);
    const auto readEnd = Clock::now();

    std::string out;
    for (std::size_t row = 0; row < walked.rows.size(); ++row) {
        const platform::PhotoDate date = dates[row];
        if (date.Source() != platform::DateSource::Original)
            continue;
        // CP932 inside, UTF-8 on disk and in exiftool's output; UTF-8 holds no byte
        // 0x5C but "\" itself, so the separators can be swapped after the conversion.
        const auto relative =
            codec::toUtf8(walked.rows[row][kCurrentPath] + '\\' + walked.rows[row][kCurrentName]).value_or("?");
        out += folder;
        for (const char byte : relative)
            out += byte == '\\' ? '/' : byte;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "\t%04u:%02u:%02u %02u:%02u:%02u\n", unsigned(date.year),
                      unsigned(date.month), unsigned(date.day), unsigned(date.hour), unsigned(date.minute),
                      unsigned(date.second));
        out += stamp;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fprintf(stderr, "rows=%zu walk_ms=%.1f read_ms=%.1f\n", walked.rows.size(), Ms(walkEnd - start),
                 Ms(readEnd - walkEnd));
    return 0;
}
