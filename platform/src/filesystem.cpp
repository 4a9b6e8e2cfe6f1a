#include "platform/filesystem.h"

#include "platform/codec.h"
#include "platform/cp932.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

std::optional<std::string> nativePath(std::string_view internal)
{
    std::string slashed(internal);
    for (std::size_t i = 0; i < slashed.size(); i += cp932::charLength(slashed, i)) {
        if (slashed[i] == '\\')
            slashed[i] = '/';
    }
    return codec::toUtf8(slashed);
}

std::optional<CString> internalPath(std::string_view nativeText)
{
    return codec::fromUtf8(nativeText);
}

std::optional<CString> holdableName(std::string_view nativeName)
{
    const bool hasForbiddenByte = std::any_of(nativeName.begin(), nativeName.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\\' || (byte >= 0x01 && byte <= 0x1F);
    });
    if (hasForbiddenByte)
        return std::nullopt;
    return codec::fromUtf8(nativeName);
}

bool listDirectory(const CString& folder, std::vector<DirEntry>& entries)
{
    const auto native = nativePath(folder);
    if (!native)
        return false;
    DIR* dir = opendir(native->c_str());
    if (!dir)
        return false;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto converted = holdableName(name);
        if (!converted)
            continue;
        DirEntry out;
        out.name = std::move(*converted);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_LNK) {
            out.isSymlink = true;
            struct stat target {};
            out.isDirectory = fstatat(dirFd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            out.isDirectory = type == DT_DIR;
        }
        entries.push_back(std::move(out));
    }
    closedir(dir);
    return true;
}

std::optional<FileStatus> statPath(const CString& path)
{
    const auto native = nativePath(path);
    struct stat st {};
    if (!native || stat(native->c_str(), &st) != 0)
        return std::nullopt;
    FileStatus status;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.lastWriteSeconds = st.st_mtim.tv_sec;
    status.lastWriteNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    status.isDirectory = S_ISDIR(st.st_mode);
    return status;
}

bool pathExists(const CString& path)
{
    const auto native = nativePath(path);
    struct stat st {};
    return native && lstat(native->c_str(), &st) == 0;
}

} // namespace platform
