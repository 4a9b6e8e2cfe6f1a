#pragma once

// The refresh timers each kind of change restarts; what their expiry runs is in
// RefreshTimers.h. Timer 1 has no name: no change starts it.

inline constexpr int kTimerAnalysis = 2;
inline constexpr int kTimerResultPreview = 3;
inline constexpr int kTimerResultList = 4;
inline constexpr int kTimerNewList = 5;
inline constexpr int kTimerDelimiters = 6;
inline constexpr int kTimerRules = 7;
inline constexpr int kTimerResultListAfterRules = 8;
