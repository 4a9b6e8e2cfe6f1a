#include "LastWriteTime.h"

#include <chrono>

namespace {

// The Gregorian rule: 2100 is not a leap year although it is divisible by four, so
// the shift never produces a 29 February that the calendar does not have.
bool isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(unsigned year, unsigned month)
{
    switch (month) {
    case 2:
        return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

// Moves calendar fields nine hours ahead in place, as a clock in Japan would read
// them: only the hour can overflow, into the next day, month and year.
void shiftNineHours(SYSTEMTIME& time)
{
    time.wHour += 9;
    if (time.wHour < 24)
        return;
    time.wHour -= 24;
    ++time.wDay;
    // The day of the week moves with the day, so that the fields always describe one
    // consistent date; nothing in the system reads it, but a reader should not be misled.
    time.wDayOfWeek = (time.wDayOfWeek + 1) % 7;
    if (time.wDay > daysInMonth(time.wYear, time.wMonth)) {
        time.wDay = 1;
        ++time.wMonth;
    }
    if (time.wMonth == 13) {
        time.wMonth = 1;
        ++time.wYear;
    }
}

} // namespace

SYSTEMTIME lastWriteTime(std::int64_t utcSeconds, std::uint32_t nanoseconds)
{
    using namespace std::chrono;
    const sys_seconds stamp{seconds{utcSeconds}};
    // floor, not a plain cast, so that a time before 1970 still lands on its own day.
    const sys_days day = floor<days>(stamp);
    const year_month_day date{day};
    const hh_mm_ss clock{stamp - day};

    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    time.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    time.wDayOfWeek = static_cast<std::uint16_t>(weekday{day}.c_encoding()); // 0 is Sunday
    time.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    time.wHour = static_cast<std::uint16_t>(clock.hours().count());
    time.wMinute = static_cast<std::uint16_t>(clock.minutes().count());
    time.wSecond = static_cast<std::uint16_t>(clock.seconds().count());
    time.wMilliseconds = static_cast<std::uint16_t>(nanoseconds / 1'000'000);
    shiftNineHours(time);
    return time;
}
