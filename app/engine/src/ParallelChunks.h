#pragma once

#include "platform/handoff.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>

// Runs fn(begin, end) for the consecutive chunks of chunkRows rows that make up rows,
// each chunk as one oneTBB task, and waits for them all. What the caller wrote before
// is seen by every task, and what the tasks wrote is seen by the caller afterwards,
// ThreadSanitizer included.
template <class Fn>
void ForChunks(std::size_t rows, std::size_t chunkRows, const Fn& fn)
{
    const auto chunk = [&](std::size_t chunk) { fn(chunk * chunkRows, std::min(rows, (chunk + 1) * chunkRows)); };
    tbb::parallel_for(std::size_t(0), (rows + chunkRows - 1) / chunkRows, handoff::Handed(chunk, &fn));
    handoff::Acquire(&fn);
}
