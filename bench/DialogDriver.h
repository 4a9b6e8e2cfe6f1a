#pragma once

// What the benchmarks that drive the real main dialog share: finding its controls,
// letting queued work run, reading the process's memory, and the rules they convert
// with.

#include "FyloraDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <chrono>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

template <class Widget>
Widget* Control(CFyloraDlg& dialog, const char* name)
{
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

inline void Settle()
{
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
}

// A field of /proc/self/status in KiB (VmRSS: resident now, VmHWM: its peak).
long StatusKiB(const std::string& field);

// Sets the peak back to what is resident now, so that the peak read later is the
// peak of what ran in between.
void ResetPeak();

// Numbering restarting per folder, the subfolder prefix, the specified delimiter
// string "_" replaced by "-" and a set text for delimiter 3, as the name engine
// benchmark converts its rows; the extension list as given.
void SetBenchRules(CFyloraDlg& dialog, const char* extensions);

} // namespace bench
