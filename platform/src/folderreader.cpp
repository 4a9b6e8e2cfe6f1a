/*
 * Hands out pointers into a buffer that next() refills once it is used up, so an entry must be
 * used before the following call.
 */
#include "folderreader.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::detail {

FolderReader::FolderReader() = default;

FolderReader::~FolderReader()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FolderReader::open(const char* nativePath)
{
    if (m_fd >= 0)
        close(m_fd);
    // Equal offsets make next() read afresh instead of returning entries left from the folder
    // before.
    m_filled = m_at = 0;
    m_fd = ::open(nativePath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return true;
}

const dirent64* FolderReader::next()
{
    if (m_fd < 0)
        return nullptr;
    if (m_at == m_filled) {
        const ssize_t got = getdents64(m_fd, m_buffer.get(), kBufferSize);
        if (got <= 0)
            return nullptr;
        m_filled = std::size_t(got);
        m_at = 0;
    }
    const auto* entry = reinterpret_cast<const dirent64*>(m_buffer.get() + m_at);
    // Records vary in length: after one of 32 bytes at offset 0, the next starts at 32.
    m_at += entry->d_reclen;
    return entry;
}

} // namespace platform::detail
