#include "ListMemory.h"

#include "ParallelChunks.h"

#include "engine/RowsFromWalk.h"

namespace {

// The smallest page of any system this runs on.
constexpr std::size_t kPageBytes = 4096;
// Pages a task faults in at a time.
constexpr std::size_t kChunkPages = 16384;

} // namespace

namespace listmemory {

std::vector<ListRow> TakeForReuse(std::vector<ListRow>& rows)
{
    std::vector<ListRow> kept = std::exchange(rows, {});
    FreeTexts(kept);
    return kept;
}

std::vector<ListRow> EmptyRows(std::size_t count, std::vector<ListRow> oldRows)
{
    if (oldRows.capacity() >= count && oldRows.capacity() / 2 <= count) {
        oldRows.resize(count);
        return oldRows;
    }
    oldRows = {};
    std::vector<ListRow> rows;
    rows.reserve(count);
    // The bytes of the reserved storage are the vector's to write before any row is
    // made in them; touching one byte a page faults the page in.
    auto* const bytes = reinterpret_cast<unsigned char*>(rows.data());
    ForChunks(count * sizeof(ListRow) / kPageBytes, kChunkPages, [bytes](std::size_t begin, std::size_t end) {
        for (std::size_t page = begin; page != end; ++page)
            bytes[page * kPageBytes] = 0;
    });
    rows.resize(count);
    return rows;
}

} // namespace listmemory
