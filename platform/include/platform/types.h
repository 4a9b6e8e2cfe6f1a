#pragma once

// The basic value types the rest of the system is written in. Every string is a
// byte string in the Japanese code page (CP932), so lengths and searches are in bytes.

#include <cstdint>
#include <string>
#include <vector>

using CString = std::string;
using CStringArray = std::vector<CString>;
using CUIntArray = std::vector<std::uint32_t>;

// Calendar time as eight unsigned 16-bit fields, in the customary Win32 field order.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};
