#pragma once

// Reads the entries of one folder straight from the kernel. A folder of some hundred
// names comes in one getdents64 call into one large buffer, where a directory stream
// would take a buffer of half the size and a call for each half; no stream is
// allocated, and the folder is opened without the look at its status opendir makes.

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

    // Opens the folder at a native path, closing the one
    // open before. False when it cannot be read.
    bool open(const char* nativePath);
    // The folder's descriptor, for looking at its entries; -1 when none is open.
    int fd() const { return m_fd; }
    // The next entry, "." and ".." among them, or nullptr at the end of the folder (or
    // where reading it failed, as a directory stream ends there too).
    const dirent64* next();

private:
    // Room for about 1,300 entries of 20-byte names, and still taken from the heap
    // rather than mapped for each folder.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_filled = 0;
    std::size_t m_at = 0;
};

} // namespace platform::detail
