#pragma once

// Tells ThreadSanitizer about the hand-overs between threads that oneTBB makes inside
// its own library, which is not built for the sanitizer and so cannot show them:
// what a thread wrote before it handed work over is seen by the task that takes the
// work, and what the tasks wrote is seen by the thread that waited for them. Outside
// a ThreadSanitizer build these do nothing.

#if defined(__SANITIZE_THREAD__)
#define PLATFORM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLATFORM_TSAN 1
#endif
#endif

#if defined(PLATFORM_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

#include <utility>

namespace handoff {

// Before work is handed over, and at the end of each task.
inline void Release([[maybe_unused]] const void* token)
{
#if defined(PLATFORM_TSAN)
    __tsan_release(const_cast<void*>(token));
#endif
}

// At the start of each task, and once the tasks have been waited for.
inline void Acquire([[maybe_unused]] const void* token)
{
#if defined(PLATFORM_TSAN)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// A task body as oneTBB copies it into its tasks: each copy is handed over with what
// its maker wrote before it, and each run ends by handing its writes to the token
// done, which the waiting thread acquires once the tasks are over.
template <class Body>
class Handed {
public:
    Handed(Body body, const void* done)
        : m_body(std::move(body))
        , m_done(done)
    {
        Release(this);
    }
    Handed(const Handed& other)
        : m_body((Acquire(&other), other.m_body))
        , m_done(other.m_done)
    {
        Release(this);
    }
    Handed(Handed&& other)
        : m_body((Acquire(&other), std::move(other.m_body)))
        , m_done(other.m_done)
    {
        Release(this);
    }

    // A task of a task group, and a task of a loop over items or indices.
    void operator()() const
    {
        Acquire(this);
        m_body();
        Release(m_done);
    }
    template <class Item>
    void operator()(Item&& item) const
    {
        Acquire(this);
        m_body(std::forward<Item>(item));
        Release(m_done);
    }

private:
    Body m_body;
    const void* m_done;
};

} // namespace handoff
