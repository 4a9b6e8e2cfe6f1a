/*
 * Makes folders, opens files and replaces a file's contents. The functions taking a CString
 * convert it with nativePath and fail if that gives nothing; the replacement takes a native path
 * directly. It writes a temporary file beside the target and renames it over the target, so the
 * old contents stay in place until the new are complete.
 */
#include "platform/fileaccess.h"

#include "platform/filesystem.h"

#include <fcntl.h>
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
    // "a/b//" becomes "a/b", so the parent found below is "a"; a lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    // lstat does not follow links, so even a dangling link counts as a name already taken.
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

int replaceFileContents(const std::string& nativePath, std::string_view content)
{
    const std::string temporary = nativePath + ".fylora-part-" + std::to_string(getpid());
    // O_EXCL makes a leftover file of this name an error instead of overwriting it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    while (!content.empty() && error == 0) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written >= 0)
            content.remove_prefix(std::size_t(written));
        else if (errno != EINTR)
            error = errno;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), nativePath.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name is on the disk once its folder is.
    const std::size_t slash = nativePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

} // namespace platform
