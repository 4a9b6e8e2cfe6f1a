#pragma once

#include "platform/types.h"

#include <cstdint>

// The last-write time as the list reports it: the UTC calendar fields of a file-system
// time stamp, moved a fixed nine hours ahead (Japan's offset; the machine's own time
// zone plays no part).
SYSTEMTIME lastWriteTime(std::int64_t utcSeconds, std::uint32_t nanoseconds);

