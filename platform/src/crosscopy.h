#pragma once

// The move of one regular file to another file system, in the steps a pass runs for
// many files together: make the copy (data, owner, mode, extended attributes, times)
// where no program can take it for the file, let the pass make the copies durable,
// give the copy its final name without replacing anything, let the pass make the
// names durable, and only then remove exactly the source that was copied.

#include "moveways.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace platform::detail {

class CrossCopy {
public:
    // Told the bytes of each chunk as it is copied.
    using Progress = std::function<void(std::uint64_t)>;

    // Copies from to an unnamed file on to's file system (a visible temporary name
    // beside to, "<name>.fylora-part-<n>", where that file system has no unnamed
    // files). Refuses anything but a regular file before opening it, and a file that
    // another program holds open for writing or opens for writing during the copy. On
    // failure nothing is left at to's folder and the source is as it was.
    static std::variant<std::unique_ptr<CrossCopy>, MoveResult> make(const NativeMove& move,
                                                                     const Progress& progress);
    ~CrossCopy();
    CrossCopy(const CrossCopy&) = delete;
    CrossCopy& operator=(const CrossCopy&) = delete;

    const std::string& from() const { return m_move.from; }
    const std::string& to() const { return m_move.to; }
    std::uint64_t size() const { return static_cast<std::uint64_t>(m_source.st_size); }
    dev_t destinationDevice() const { return m_copy.st_dev; }
    // An open descriptor on the destination's file system, for flushing it.
    int copyDescriptor() const { return m_out; }

    // Gives the complete copy its final name, never replacing a file there, unless the
    // source has changed since the copy began.
    int giveFinalName();
    // Takes the final name away again: the move is undone, the source stays.
    void dropFinalName();
    // Removes the source if it is still exactly the file that was copied, unchanged.
    // newVersionKeptAs is as for removeExactly.
    int removeSource(std::string* newVersionKeptAs);

private:
    explicit CrossCopy(NativeMove move);
    bool leaseHeld() const;
    bool unchangedSinceCopied(bool sameChangeTime) const;
    int fill(const Progress& progress);

    NativeMove m_move;
    int m_in = -1;
    bool m_leased = false;
    struct stat m_source {};
    int m_out = -1;
    std::string m_temporary; // empty for an unnamed copy
    struct stat m_copy {};
    bool m_named = false;
};

// Flushes everything written to the file system that fd is on to its disk.
int syncFileSystemOf(int fd);

} // namespace platform::detail
