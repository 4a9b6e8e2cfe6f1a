// The questions a built list answers about one of its entries: the folder that holds
// it, and what the file system knows about it.

#include "venloc/SerchFiles.h"

#include "LastWriteTime.h"
#include "ListEncoding.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <limits>

namespace {

// Whether the path ends with a whole backslash character; a double-byte character
// whose second byte is 0x5C (such as ソ) does not count.
bool endsWithBackslash(std::string_view path)
{
    return !path.empty() && cp932::reverseFind(path, '\\') == path.size() - 1;
}

// Sizes of 4 GiB and more cannot be held in 32 bits; they are reported as the largest
// value that fits, so that a huge file never passes for a small one (keeping only the
// low 32 bits would make a 4 GiB file look empty).
std::uint32_t saturatedSize(std::uint64_t size)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(size < largest ? size : largest);
}

} // namespace

CString CSerchFiles::gFc_GetTargetPath(int index)
{
    std::size_t level = levelOf(m_aListFiles[index]);
    CString relative;
    // The nearest earlier entry of a lower level is the folder line of the folder
    // that holds the entries of the current level, so each such line adds one name
    // in front, until the root is reached.
    for (int i = index - 1; i >= 0 && level > 0; --i) {
        const std::string_view line = m_aListFiles[i];
        if (levelOf(line) >= level)
            continue;
        CString outer(nameOf(line));
        outer += '\\';
        relative.insert(0, outer);
        --level;
    }
    if (!endsWithBackslash(m_strRootPath))
        relative.insert(0, 1, '\\');
    return m_strRootPath + relative;
}

CFileInfo CSerchFiles::gFc_GetFileInfo(int index)
{
    const std::string_view name = nameOf(m_aListFiles[index]);
    const CString path = gFc_GetTargetPath(index) + CString(name);

    CFileInfo info;
    const auto status = platform::statPath(path);
    if (!status)
        return info;
    info.m_strFilePath = path;
    info.m_strFileTitle = CString(name.substr(0, cp932::reverseFind(name, '.')));
    // A folder has no length of its own, as a folder found by name reports none.
    info.m_dwFileSize = status->isDirectory ? 0 : saturatedSize(status->size);
    info.m_stLastWrite = lastWriteTime(status->lastWriteSeconds, status->lastWriteNanoseconds);
    return info;
}
