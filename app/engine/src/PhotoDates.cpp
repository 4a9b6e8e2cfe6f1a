/*
 * Reads the photo date of every row, works out the order of rows by date, and writes a date out as
 * text by a "%" pattern. The functions share no state and are joined by position: entry i of the
 * dates belongs to row i, and the order holds such indexes, so rows and dates must not be
 * rearranged between the calls.
 */
#include "engine/PhotoDates.h"

#include "ParallelChunks.h"

#include "engine/RenamePlan.h"
#include "platform/cp932.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {

// Rows a task reads at a time: each costs a file's open and read, so small chunks
// keep every core busy while a few slow files hold up one.
constexpr std::size_t kChunkRows = 64;

void AppendNumber(CString& text, unsigned value, int width)
{
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // A number longer than width is written whole: 7 at width 3 gives "007", 123 at width 2 stays
    // "123". Without the max, the negative difference would become a huge count.
    text.append(std::size_t(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    text.append(digits, end);
}

} // namespace

std::vector<platform::PhotoDate> ReadPhotoDates(std::string_view targetDir, std::span<const ListRow> rows,
                                                bool withFallback)
{
    // Sized before the chunks run, so that each row's date is assigned at its own index and
    // nothing is appended concurrently.
    std::vector<platform::PhotoDate> dates(rows.size());
    ForChunks(rows.size(), kChunkRows, [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row)
            dates[row] = platform::readPhotoDate(
                PathBelowTarget(targetDir, rows[row][kCurrentPath], rows[row][kCurrentName]), withFallback);
    });
    return dates;
}

std::vector<std::size_t> DateOrder(std::span<const platform::PhotoDate> dates)
{
    std::vector<std::size_t> order(dates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&dates](std::size_t a, std::size_t b) {
        const bool aKnown = dates[a].Known(), bKnown = dates[b].Known();
        if (aKnown != bKnown)
            return aKnown;
        // Two unknown dates compare as equal, so the stable sort leaves them in list order at the
        // end: unknown, key 5, key 3 gives 2, 1, 0.
        return aKnown && dates[a].Key() < dates[b].Key();
    });
    return order;
}

CString FormatPhotoDate(std::string_view format, platform::PhotoDate date)
{
    CString text;
    std::size_t from = 0;
    for (std::size_t at = cp932::find(format, '%'); at != cp932::npos; at = cp932::find(format, '%', from)) {
        text.append(format.substr(from, at - from));
        // A "%" that ends the format has no code; the '\0' sends it to the default case, which
        // keeps it.
        const char code = at + 1 < format.size() ? format[at + 1] : '\0';
        from = at + 2;
        switch (code) {
        case 'Y': AppendNumber(text, unsigned(date.year), 4); break;
        case 'm': AppendNumber(text, unsigned(date.month), 2); break;
        case 'd': AppendNumber(text, unsigned(date.day), 2); break;
        case 'H': AppendNumber(text, unsigned(date.hour), 2); break;
        case 'M': AppendNumber(text, unsigned(date.minute), 2); break;
        case 'S': AppendNumber(text, unsigned(date.second), 2); break;
        case 'f': AppendNumber(text, unsigned(date.millisecond), 3); break;
        case '%': text.append(1, '%'); break;
        default: // not a field: the "%" is kept and the next character read as text
            text.append(1, '%');
            from = at + 1;
        }
    }
    if (from < format.size())
        text.append(format.substr(from));
    return text;
}
