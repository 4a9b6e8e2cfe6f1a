#pragma once

// The moves of one pass, run one after another. A move within one file system is
// done when move() returns. A move to another file system may finish later: its copy
// is made at once, but its source may be removed only once the copies are durable,
// which a pass does for many files together. Every move's outcome reaches the
// observer exactly once, at the latest when flush() returns.

#include "platform/filemove.h"
#include "platform/filesystem.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

namespace detail {
struct NativeMove;
}

class MovePass {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        // The final outcome of the move that was given this tag. Whatever the
        // outcome other than Moved, the file is still at its source.
        virtual void moveFinished(std::size_t tag, MoveResult result) = 0;
        // The move that was given this tag found a new version in place of its
        // source (another program saved over the file), and another program then
        // created a file under the source's name as well: the new version is kept
        // under path beside it, a numbered name such as "photo (2).jpg" (a hidden
        // temporary name only where no such name could be had). Heard before the
        // move's outcome, which is a failure.
        virtual void newVersionKeptAs(std::size_t tag, const CString& path)
        {
            (void)tag;
            (void)path;
        }
        // Bytes of file data copied to another file system so far in this pass.
        virtual void bytesCopied(std::uint64_t total) { (void)total; }
        // The copies to another file system have just been made durable and the
        // outcomes of that flush are heard: a record of them kept by the observer
        // can follow them to the disk now.
        virtual void flushed() {}
    };

    // How much copying a batch holds at most before the pass flushes it: a crash
    // loses at most two batches of copying (never a file), and the files of two
    // batches hold two descriptors each. Where the process may open fewer
    // descriptors, fewer files make a batch. A batch's outcomes are heard once the
    // next batch has been flushed, or at flush().
    struct Limits {
        std::size_t files = 4096;
        std::uint64_t bytes = std::uint64_t{256} << 20;
    };

    explicit MovePass(Observer& observer);
    MovePass(Observer& observer, Limits limits);
    MovePass(const MovePass&) = delete;
    MovePass& operator=(const MovePass&) = delete;
    // Flushes what is still pending.
    ~MovePass();

    // Moves the file, folder or link at from to the path to, both internal paths,
    // without ever replacing a file. On one file system the entry itself is renamed;
    // to another file system only a regular file can go, as a copy that keeps its
    // content, mode and times. Whatever the outcome other than Moved, the file is
    // still at from and nothing new is at to; only where undoing a half-done step
    // fails as well can the file be left whole under a second name (the destination,
    // or a temporary name beside it). A rename that changes only the letter case of
    // the name succeeds on a file system that ignores case as well.
    // A move whose source or destination is that of a pending move flushes first.
    void move(std::size_t tag, const CString& from, const CString& to);

    // Moves the file at from back to to, the name it had before this pass moved it,
    // written in form, the form that name had on disk then (resolvePath's lastForm),
    // so that it gets back byte for byte the name it had. A twin of that name in
    // another form does not stop it, as the file stood beside that twin before; like
    // every move it never replaces a file.
    void moveBack(std::size_t tag, const CString& from, const CString& to, NameForm form);

    // Finishes every pending move and reports it. A caller that is about to use a
    // pending move's source name (say, as the destination of a later move) flushes
    // first, and so does a caller that stops between moves: the copies made by then
    // become durable and their sources go, without waiting for their batch to fill.
    void flush();

    // Whether a move is waiting for its source to be removed.
    bool hasPending() const;

private:
    struct Batch;
    // Renames within one file system, flushing first when the paths are those of a
    // pending move; answers 0 or the errno value.
    int rename(const detail::NativeMove& paths, std::string* kept);
    void finish(std::size_t tag, const CString& from, const detail::NativeMove& paths, int error,
                const std::string& kept);
    void advance();

    Observer& m_observer;
    Limits m_limits;
    std::unique_ptr<Batch> m_batch;
    std::uint64_t m_bytesCopied = 0;
    PathResolver m_paths;
};

} // namespace platform
