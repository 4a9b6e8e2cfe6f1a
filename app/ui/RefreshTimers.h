#pragma once

// The eight one-shot delays of the refresh pipeline. A control handler restarts one
// of them after each change, so a burst of edits costs one stage run, a delay after
// the last edit. On expiry a timer posts its stage message to the target:
//
//   id 1, 5: UWM_REFRESH_LIST             id 2, 6: UWM_REFRESH_ANALYSIS
//   id 3, 7: UWM_REFRESH_RESULT_PREVIEW   id 4, 8: UWM_REFRESH_RESULT_LIST
//
// with flag 0 for ids 1 to 4 and flag 1 for ids 5 to 8.

#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>

class RefreshTimers {
public:
    static constexpr int kCount = 8;

    explicit RefreshTimers(QObject* target);

    // Starts timer id (1 to 8). A pending timer is restarted: it counts the delay from
    // now and fires once.
    void Restart(int id);
    void Stop(int id);
    // Whether a timer is still counting down, so that its stage is yet to be posted.
    bool AnyActive() const;

    // The delay every later start uses; 200 ms in the product. Tests shorten it so that
    // a chain runs in a few milliseconds.
    static void SetDelay(std::chrono::milliseconds delay);

private:
    std::array<QTimer, kCount> m_timers;
};
