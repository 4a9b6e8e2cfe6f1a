#pragma once

// Hands memory that the program has freed back to the operating system.

namespace platform {

// The allocator keeps freed blocks for later use, spread over the arenas of the
// threads that allocated them. A list refill frees a whole list of rows and builds the
// next one on other threads, whose allocations cannot reuse the blocks the rows left
// in the dialog thread's arenas; without this the refill's peak would stand on top of
// the old list's freed memory. Where the C library offers no such call, nothing
// happens.
void returnFreedMemory();

} // namespace platform
