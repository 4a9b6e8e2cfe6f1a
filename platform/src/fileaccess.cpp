#include "platform/fileaccess.h"

#include "platform/filesystem.h"

#include <sys/stat.h>

namespace platform {

bool makeDirectory(const CString& path)
{
    const auto native = nativePath(path);
    return native && mkdir(native->c_str(), 0777) == 0;
}

std::FILE* openFile(const CString& path, const char* mode)
{
    const auto native = nativePath(path);
    return native ? std::fopen(native->c_str(), mode) : nullptr;
}

} // namespace platform
