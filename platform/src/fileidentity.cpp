#include "platform/fileidentity.h"

#include "platform/codec.h"
#include "platform/cp932.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {

namespace {

// Mixes one value into the digest (the 64-bit finaliser of SplitMix64): every bit of
// every field reaches every bit of the answer.
std::uint64_t mixed(std::uint64_t digest, std::uint64_t value)
{
    std::uint64_t z = digest ^ (value + 0x9E3779B97F4A7C15ull + (digest << 6) + (digest >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Whether a folder listing on this kind of file system gives each entry the inode
// number that a look-up of it answers. Others make up numbers for entries they have
// not loaded (FAT), or list the inodes of a layer below (overlays).
bool listingGivesInodes(const struct statfs& disk)
{
    switch (disk.f_type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

std::optional<FileIdentity> lookedUp(const std::string& native)
{
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

} // namespace

std::optional<std::uint64_t> fileFingerprint(const CString& path, PathResolver& paths)
{
    const auto resolved = paths.resolve(path);
    struct stat st {};
    if (!resolved || lstat(resolved->native.c_str(), &st) != 0)
        return std::nullopt;
    std::uint64_t digest = 0;
    for (const std::uint64_t field :
         {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
          std::uint64_t(st.st_mtim.tv_sec), std::uint64_t(st.st_mtim.tv_nsec), std::uint64_t(st.st_ctim.tv_sec),
          std::uint64_t(st.st_ctim.tv_nsec), std::uint64_t(st.st_mode)})
        digest = mixed(digest, field);
    return digest;
}

std::optional<FileIdentity> fileIdentity(const CString& path, PathResolver& paths)
{
    const auto resolved = paths.resolve(path);
    return resolved ? lookedUp(resolved->native) : std::nullopt;
}

IdentityReader::Folder& IdentityReader::folderOf(std::string_view internalFolder)
{
    if (m_last && internalFolder == m_lastFolder)
        return *m_last;
    m_lastFolder = internalFolder;
    const auto known = m_folders.find(m_lastFolder);
    if (known != m_folders.end())
        return *(m_last = &known->second);
    Folder& folder = *(m_last = &m_folders[m_lastFolder]);
    const auto resolved = internalFolder.empty() ? std::optional<ResolvedPath>() : resolvePath(internalFolder);
    if (!internalFolder.empty() && !resolved)
        return folder;
    folder.native = resolved ? resolved->native + '/' : std::string();
    const int fd = open(resolved ? resolved->native.c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return folder;
    struct statfs disk {};
    struct stat st {};
    if (fstatfs(fd, &disk) != 0 || !listingGivesInodes(disk) || fstat(fd, &st) != 0) {
        close(fd);
        return folder;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return folder;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type != DT_DIR)
            folder.inodes.emplace(entry->d_name, std::uint64_t(entry->d_ino));
    }
    closedir(dir);
    folder.device = std::uint64_t(st.st_dev);
    folder.listed = true;
    return folder;
}

std::optional<FileIdentity> IdentityReader::identity(const CString& path)
{
    const std::size_t separator = cp932::reverseFind(path, '\\');
    const std::string_view text = path;
    Folder& folder = folderOf(separator == cp932::npos ? std::string_view() : text.substr(0, separator));
    // A name is nearly always on disk in UTF-8 by the Windows mapping, the form that
    // resolving a path prefers when it exists; any other is resolved and looked up.
    const auto spelled = folder.listed ? codec::toUtf8(text.substr(separator + 1)) : std::nullopt;
    const auto listed = spelled ? folder.inodes.find(*spelled) : folder.inodes.end();
    if (listed != folder.inodes.end()) {
        const FileIdentity answer{folder.device, listed->second};
        if (folder.confirmed)
            return answer;
        // The first file of a folder is looked up, to confirm its listing.
        const auto file = lookedUp(folder.native + *spelled);
        folder.confirmed = file == answer;
        folder.listed = folder.confirmed;
        if (!folder.listed)
            folder.inodes.clear();
        return file;
    }
    const auto resolved = m_paths.resolve(path);
    return resolved ? lookedUp(resolved->native) : std::nullopt;
}

} // namespace platform
