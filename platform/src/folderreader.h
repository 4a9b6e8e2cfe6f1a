#pragma once

// Reads the entries of one folder straight from the kernel: a folder of up to some
// thousand names comes in one getdents64 call into one 64 KiB buffer (a directory
// stream reads in calls of 32 KiB), no stream is allocated, and the folder is opened
// without the look at its status that opendir makes.

#include <dirent.h>

#include <cstddef>
#include <memory>

namespace platform::detail {

class FolderReader {
public:
    FolderReader();
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Opens the folder at a native path, closing the one open before. False when it
    // cannot be read.
    bool open(const char* nativePath);
    // The folder's descriptor, for looking at its entries; -1 when none is open.
    int fd() const { return m_fd; }
    // The next entry, "." and ".." among them, or nullptr at the end of the folder (or
    // where reading it failed, as a directory stream ends there too).
    const dirent64* next();

private:
    // Room for over a thousand entries of 30-byte names, and still small enough to be
    // taken from the heap rather than mapped anew for each folder.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_filled = 0;
    std::size_t m_at = 0;
};

} // namespace platform::detail
