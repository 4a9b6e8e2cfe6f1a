#pragma once

// How the program's memory is held: freed memory handed back to the operating
// system, and large arrays kept in large pages.

#include <cstddef>

namespace platform {

// The allocator keeps freed blocks for later use, spread over the arenas of the
// threads that allocated them. A list refill frees a whole list of rows and builds the
// next one on other threads, whose allocations cannot reuse the blocks the rows left
// in the dialog thread's arenas; without this the refill's peak would stand on top of
// the old list's freed memory. Where the C library offers no such call, nothing
// happens.
void returnFreedMemory();

// Asks that the whole pages of a large array that nothing has touched yet be given
// as large pages once touched. A row array of a million rows otherwise takes tens of
// thousands of page faults, each of which costs a few microseconds; a few dozen large
// ones cost a fraction of that. Small arrays, and systems without large pages, are
// left as they are.
void preferLargePages(void* data, std::size_t bytes);

} // namespace platform
