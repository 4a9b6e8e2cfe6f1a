/*
 * Turns bursts of restarts into single stage events: each Restart pushes a timer's expiry back,
 * and the expiry posts a StageEvent to the target. Ids count from 1 while m_timers and kExpiries
 * count from 0, and both arrays must keep the same order. The delay is shared by every instance.
 */
#include "RefreshTimers.h"

#include "StageEvent.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Read at each start, so a change leaves a running timer alone.
std::chrono::milliseconds g_delay{200};

struct Expiry {
    QEvent::Type stage;
    int flag;
};

// Index 6 serves id 7: the result preview with flag 1.
constexpr std::array<Expiry, RefreshTimers::kCount> kExpiries = {{
    {UWM_REFRESH_LIST, 0},
    {UWM_REFRESH_ANALYSIS, 0},
    {UWM_REFRESH_RESULT_PREVIEW, 0},
    {UWM_REFRESH_RESULT_LIST, 0},
    {UWM_REFRESH_LIST, 1},
    {UWM_REFRESH_ANALYSIS, 1},
    {UWM_REFRESH_RESULT_PREVIEW, 1},
    {UWM_REFRESH_RESULT_LIST, 1},
}};

bool IsTimerId(int id)
{
    return id >= 1 && id <= RefreshTimers::kCount;
}

} // namespace

RefreshTimers::RefreshTimers(QObject* target)
{
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        m_timers[i].setSingleShot(true);
        // The stage is posted, not called: it runs once the handler that restarted the
        // timer and everything queued before it have finished.
        QObject::connect(&m_timers[i], &QTimer::timeout, target, [target, expiry = kExpiries[i]] {
            // The event queue takes ownership of the event, so it must come from new and is not
            // deleted here.
            QCoreApplication::postEvent(target, new StageEvent(expiry.stage, expiry.flag));
        });
    }
}

void RefreshTimers::Restart(int id)
{
    if (IsTimerId(id))
        m_timers[std::size_t(id - 1)].start(g_delay);
}

// An event already posted is not recalled.
void RefreshTimers::Stop(int id)
{
    if (IsTimerId(id))
        m_timers[std::size_t(id - 1)].stop();
}

bool RefreshTimers::AnyActive() const
{
    return std::any_of(m_timers.begin(), m_timers.end(), [](const QTimer& timer) { return timer.isActive(); });
}

void RefreshTimers::SetDelay(std::chrono::milliseconds delay)
{
    g_delay = delay;
}
