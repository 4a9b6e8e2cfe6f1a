#pragma once

// How a list's rows use memory across refills, in one place: the old rows are kept
// for the next list, the freed texts go back to the system while the walk runs, and
// fresh rows are faulted in on every core. The session calls these; nothing else
// tunes the allocator.

#include "engine/ListRow.h"

#include "platform/memory.h"

#include <thread>
#include <utility>
#include <vector>

namespace listmemory {

// Takes the rows of a list about to be replaced, their texts freed and the rows kept,
// so that a refill of a large list never holds both lists at once and the next list
// can be made in them (EmptyRows).
std::vector<ListRow> TakeForReuse(std::vector<ListRow>& rows);

// count empty rows: in oldRows when they are about that many, so that a refill of a
// long list neither frees nor faults in the rows' memory again; else in fresh memory
// whose pages are faulted in on every core, since one thread faulting a million
// rows' pages in takes longer than the walk's slowest folder.
std::vector<ListRow> EmptyRows(std::size_t count, std::vector<ListRow> oldRows);

// Runs fn while the memory freed so far goes back to the system beside it. The freed
// texts lie in the arenas of the threads that made them, where fn's threads would not
// reuse them, and handing them back takes as long as a third of a walk. It runs on a
// thread of its own rather than a worker of ForChunks, so that fn keeps every worker.
template <class Fn>
decltype(auto) WhileReturningFreedMemory(Fn&& fn)
{
    const std::jthread returnFreed(platform::returnFreedMemory);
    return std::forward<Fn>(fn)();
}

// Hands back what was freed on this thread but made on others.
inline void ReturnFreedMemory()
{
    platform::returnFreedMemory();
}

} // namespace listmemory
