#pragma once

// The one way the engine runs work on several cores, over oneTBB's scheduler. Every
// parallel pass of the engine goes through ForChunks; a job that runs beside the
// caller until it is waited for (reading folders while the list is being refilled)
// goes through BackgroundJob. Neither starts threads of its own.
//
// ForChunks(rows, chunkRows, fn) calls fn(begin, end) once for each consecutive chunk
// of chunkRows rows (the last one shorter) that together make up 0 to rows, and
// returns when every call has returned.
//  - Order: the chunks run in no particular order and at the same time, each on one
//    thread from start to end; fn must write only what its own chunk owns (or use
//    atomics). begin is always a multiple of chunkRows, so begin / chunkRows numbers
//    a chunk's own slot in a vector the caller sized before.
//  - Memory: what the caller wrote before the call is seen by every chunk, and what
//    the chunks wrote is seen by the caller afterwards (ThreadSanitizer is told so
//    through platform/handoff.h). The primitive allocates nothing per row.
//  - Exceptions: an exception thrown by fn cancels the chunks not yet started, and
//    the first one thrown is rethrown to the caller once the running ones are over.
//  - Cancellation: there is none from outside; a pass that should stop early lets
//    its chunks see a flag of its own and return.
//  - Nesting: fn may itself call ForChunks; the waiting thread takes part in the
//    work, so a call from any thread (the dialog's included) never deadlocks.
// Given a ChunkAffinity, the chunks go to the same threads as in the caller's last
// call with it, where the scheduler can: a pass that replaces the texts it made the
// time before then frees them on the thread that made them, into that thread's own
// allocator arena, instead of queuing for the lock of another thread's arena.

#include "platform/handoff.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

// Which threads took which chunks in the last call that was given it.
class ChunkAffinity {
public:
    tbb::affinity_partitioner& Partitioner() { return m_partitioner; }

private:
    tbb::affinity_partitioner m_partitioner;
};

namespace parallel_detail {

template <class Fn, class Partitioner>
void ForChunks(std::size_t rows, std::size_t chunkRows, const Fn& fn, Partitioner&& partitioner)
{
    const auto chunk = [&](std::size_t chunk) { fn(chunk * chunkRows, std::min(rows, (chunk + 1) * chunkRows)); };
    tbb::parallel_for(std::size_t(0), (rows + chunkRows - 1) / chunkRows, handoff::Handed(chunk, &fn),
                      std::forward<Partitioner>(partitioner));
    handoff::Acquire(&fn);
}

} // namespace parallel_detail

template <class Fn>
void ForChunks(std::size_t rows, std::size_t chunkRows, const Fn& fn)
{
    parallel_detail::ForChunks(rows, chunkRows, fn, tbb::auto_partitioner());
}

template <class Fn>
void ForChunks(std::size_t rows, std::size_t chunkRows, const Fn& fn, ChunkAffinity& sameThreads)
{
    parallel_detail::ForChunks(rows, chunkRows, fn, sameThreads.Partitioner());
}

// One job that runs beside its starter until Wait, in an arena of its own: a thread
// that waits in ForChunks meanwhile never picks the job up, so the job cannot hold
// up the dialog's own passes. The job may call ForChunks, which then shares the
// cores with the starter's passes. Wait returns the job's result (rethrowing what it
// threw); what the starter wrote before Start is seen by the job, and what the job
// wrote is seen after Wait. A job still running when its BackgroundJob goes is
// waited for, and what it threw is dropped, since no one is left to take it.
template <class Result>
class BackgroundJob {
public:
    BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    ~BackgroundJob()
    {
        if (Running()) {
            try {
                Wait();
            } catch (...) {
            }
        }
    }

    template <class Job>
    void Start(Job job)
    {
        if (Running())
            Wait();
        m_result.reset();
        m_running = true;
        m_arena.execute([&] {
            m_jobs.run(handoff::Handed([this, job = std::move(job)] { m_result.emplace(job()); }, &m_jobs));
        });
    }
    bool Running() const { return m_running; }
    Result Wait()
    {
        m_running = false;
        m_arena.execute([this] { m_jobs.wait(); });
        handoff::Acquire(&m_jobs);
        return std::move(*m_result);
    }

private:
    tbb::task_arena m_arena;
    tbb::task_group m_jobs;
    std::optional<Result> m_result;
    bool m_running = false;
};
