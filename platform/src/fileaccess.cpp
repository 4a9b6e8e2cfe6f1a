#include "platform/fileaccess.h"

#include "platform/filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

bool makeDirectory(const CString& path)
{
    const auto native = nativePath(path);
    return native && mkdir(native->c_str(), 0777) == 0;
}

bool canMakeDirectory(const CString& path)
{
    const auto native = nativePath(path);
    if (!native || native->empty())
        return false;
    std::string folder = *native;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    const std::size_t slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(parent.c_str(), W_OK | X_OK) == 0;
}

std::FILE* openFile(const CString& path, const char* mode)
{
    const auto native = nativePath(path);
    return native ? std::fopen(native->c_str(), mode) : nullptr;
}

} // namespace platform
