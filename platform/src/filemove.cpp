#include "platform/filemove.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/movefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {
namespace {

testing::MoveFaultHook g_faultHook;

using testing::MoveStep;

int injectedError(MoveStep step)
{
    return g_faultHook ? g_faultHook(step) : 0;
}

// Each step below answers 0 on success or the errno value of its failure, so the
// ways of moving can pass a failure on and decide on it in one place.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (const int error = injectedError(MoveStep::Rename))
        return error;
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int hardLink(const std::string& from, const std::string& to)
{
    if (const int error = injectedError(MoveStep::Link))
        return error;
    // No AT_SYMLINK_FOLLOW: a link is moved as the link itself, as rename would.
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
}

int removeSource(const std::string& path)
{
    if (const int error = injectedError(MoveStep::RemoveSource))
        return error;
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

// Removes the old name once the new one stands. If it cannot be removed, the new name
// goes again so that the file is not left under two names; but when the old name has
// already gone (another program took it away meanwhile), the new name is the file's
// only one and stays, and the move counts as done.
int removeSourceOrUndo(const std::string& from, const std::string& to)
{
    const int error = removeSource(from);
    struct stat source {};
    if (error != 0 && lstat(from.c_str(), &source) == 0) {
        unlink(to.c_str());
        return error;
    }
    return 0;
}

bool noReplaceRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// EPERM is also what a hard link of someone else's file gets under the kernel's
// protected_hardlinks rule, where a rename may still be allowed.
bool hardLinkRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Renames within one file system, never replacing anything already at to.
int renameWithin(const std::string& from, const std::string& to)
{
    const int renameError = renameNoReplace(from, to);
    if (!noReplaceRefused(renameError))
        return renameError;

    // A link never replaces either. Should undoing it fail, the file has two names,
    // which loses nothing.
    const int linkError = hardLink(from, to);
    if (linkError == 0)
        return removeSourceOrUndo(from, to);
    if (!hardLinkRefused(linkError))
        return linkError;

    // The file system offers no way of renaming that refuses an existing name, so
    // look first. A file created under that name between the look and the rename
    // would still be replaced; no call here can close that window.
    struct stat existing {};
    if (lstat(to.c_str(), &existing) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string_view lastComponent(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string parentFolder(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool sameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether to names the very file that from names, in the same folder, under a name
// that differs from from's only in ASCII letter case: what a file system that ignores
// case reports as "exists" for a rename that only changes case. Two hard links of
// one file whose names differ in case look the same from here; the rename through a
// temporary name tells the two apart without harm. Names that differ in more than
// ASCII case (full-width letters, say) are not taken for this, so such a rename on a
// case-ignoring disk fails as "exists", which is safe.
bool isCaseOnlyRename(const std::string& from, const std::string& to)
{
    const auto fromName = lastComponent(from);
    const auto toName = lastComponent(to);
    if (fromName == toName || !equalIgnoringAsciiCase(fromName, toName))
        return false;
    struct stat fromEntry {}, toEntry {}, fromFolder {}, toFolder {};
    return lstat(from.c_str(), &fromEntry) == 0 && lstat(to.c_str(), &toEntry) == 0
        && sameEntry(fromEntry, toEntry)
        && stat(parentFolder(from).c_str(), &fromFolder) == 0
        && stat(parentFolder(to).c_str(), &toFolder) == 0 && sameEntry(fromFolder, toFolder);
}

// Renames in two no-replace steps through a temporary name in the same folder. On a
// file system that ignores case, the first step frees the destination name. Where
// the two names are really two hard links, the second step finds the destination
// taken, and the file goes back to its old name: no name is ever dropped.
int renameThroughTemporary(const std::string& from, const std::string& to)
{
    static std::atomic<unsigned> counter{0};
    const std::string prefix = parentFolder(to) + "/.fylora-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = prefix + std::to_string(counter++);
        const int toTemporary = renameWithin(from, temporary);
        if (toTemporary == EEXIST)
            continue;
        if (toTemporary != 0)
            return toTemporary;
        const int toDestination = renameWithin(temporary, to);
        if (toDestination != 0)
            renameWithin(temporary, from);
        return toDestination;
    }
    return EEXIST;
}

bool rangeCopyRefused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Copies all data of in to out. The kernel's in-place copy is tried first; where it
// has no way between the two file systems, or reports an end of data early (as it
// does for some files it cannot copy so), plain reads decide where the data ends.
int copyData(int in, int out)
{
    constexpr std::size_t chunk = 1 << 20;
    off_t offset = 0;
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (const int error = injectedError(MoveStep::CopyData))
            return error;
        if (inKernel) {
            off_t inOffset = offset;
            off_t outOffset = offset;
            const ssize_t copied = copy_file_range(in, &inOffset, out, &outOffset, chunk, 0);
            if (copied > 0) {
                offset += copied;
                continue;
            }
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied < 0 && !rangeCopyRefused(errno))
                return errno;
            inKernel = false;
            buffer.resize(chunk);
            continue;
        }
        const ssize_t got = pread(in, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(out, buffer.data() + done, static_cast<std::size_t>(got - done), offset + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return errno;
            done += put;
        }
        offset += got;
    }
}

// Gives the finished copy the source's mode and times and flushes it to its disk.
int finishCopy(int out, const struct stat& source)
{
    // A FAT or exFAT disk cannot hold a Unix mode and refuses the change; the file
    // itself is complete, so that is no reason to fail the move.
    if (fchmod(out, source.st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(out, times) != 0)
        return errno;
    if (const int error = injectedError(MoveStep::SyncCopy))
        return error;
    return fsync(out) == 0 ? 0 : errno;
}

// Flushes the folder's entry for the new file, so that a power cut after the source
// is removed cannot lose both. A file system that cannot flush a folder says EINVAL;
// a folder that may be written but not read cannot be opened for it, and then the
// file's own flush has to do.
int syncFolder(const std::string& folder)
{
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    const int error = fsync(dir) == 0 || errno == EINVAL ? 0 : errno;
    close(dir);
    return error;
}

// Whether the source is still the same, unchanged file as when the copy began. A
// file written to or replaced meanwhile must not be removed for a copy of what it was.
bool unchangedSince(int in, const struct stat& before, const std::string& from)
{
    struct stat now {}, entry {};
    return fstat(in, &now) == 0 && lstat(from.c_str(), &entry) == 0 && sameEntry(entry, before)
        && now.st_size == before.st_size && now.st_mtim.tv_sec == before.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec && now.st_ctim.tv_sec == before.st_ctim.tv_sec
        && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

MoveResult classify(int error, const std::string& from)
{
    switch (error) {
    case 0:
        return MoveResult::Moved;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
        return MoveResult::DestinationExists;
    case ENOENT:
    case ENOTDIR: {
        // Both a missing source and a missing destination folder say so; the source
        // tells which.
        struct stat source {};
        return lstat(from.c_str(), &source) == 0 ? MoveResult::FolderMissing : MoveResult::SourceMissing;
    }
    case EACCES:
    case EPERM:
    case EROFS:
        return MoveResult::PermissionDenied;
    case ENAMETOOLONG:
        return MoveResult::NameTooLong;
    case ENOSPC:
    case EDQUOT:
        return MoveResult::NoSpace;
    default:
        return MoveResult::Other;
    }
}

// Moves a regular file to another file system as a copy. The copy is created
// exclusively, so nothing there is replaced, and the source is removed only once the
// copy is complete and on its disk. On any failure the copy is removed again and the
// source stays as it was.
MoveResult moveAcross(const std::string& from, const std::string& to)
{
    // O_NOFOLLOW refuses a link, O_NONBLOCK keeps a pipe from blocking the open.
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno == ELOOP ? MoveResult::NotRegularFile : classify(errno, from);
    struct stat source {};
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        close(in);
        return MoveResult::NotRegularFile;
    }
    // Only the owner may see the copy until it is complete and has its own mode.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int error = errno;
        close(in);
        return classify(error, from);
    }

    int error = copyData(in, out);
    if (error == 0)
        error = finishCopy(out, source);
    if (close(out) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = syncFolder(parentFolder(to));
    const bool unchanged = error == 0 && unchangedSince(in, source, from);
    close(in);
    if (error != 0 || !unchanged) {
        unlink(to.c_str());
        return error != 0 ? classify(error, from) : MoveResult::Other;
    }
    return classify(removeSourceOrUndo(from, to), from);
}

bool isNameComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

} // namespace

namespace testing {

void setMoveFaultHook(MoveFaultHook hook)
{
    g_faultHook = std::move(hook);
}

} // namespace testing

MoveResult moveFileNoReplace(const CString& from, const CString& to)
{
    // The source is the entry its name reads as; the new name keeps the form the
    // source's name has on disk (a raw name becomes UTF-8).
    const auto source = resolvePath(from);
    const auto target = source ? newEntryPath(to, source->lastForm, source->native) : std::nullopt;
    const auto nativeFrom = source ? std::optional<std::string>(source->native) : std::nullopt;
    const auto nativeTo = target ? std::optional<std::string>(target->native) : std::nullopt;
    // A NUL byte would end the path early at the system call, naming another file.
    if (!nativeFrom || !nativeTo || nativeFrom->find('\0') != std::string::npos
        || nativeTo->find('\0') != std::string::npos)
        return MoveResult::InvalidPath;
    if (!isNameComponent(lastComponent(*nativeFrom)) || !isNameComponent(lastComponent(*nativeTo)))
        return MoveResult::InvalidName;
    if (target->taken)
        return MoveResult::DestinationExists;

    int error = renameWithin(*nativeFrom, *nativeTo);
    if (error == EEXIST && isCaseOnlyRename(*nativeFrom, *nativeTo))
        error = renameThroughTemporary(*nativeFrom, *nativeTo);
    if (error == EXDEV)
        return moveAcross(*nativeFrom, *nativeTo);
    return classify(error, *nativeFrom);
}

bool isSafeFileName(std::string_view name)
{
    if (!isNameComponent(name))
        return false;
    // "/" and the control bytes are never the trail byte of a double-byte character,
    // so any such byte is refused; a control character because the folder listing
    // leaves such names out, and the renamed file would drop out of sight. "\" is
    // searched character-wise, since 0x5C is the trail byte of many characters.
    const bool hasSlashOrControl = std::any_of(name.begin(), name.end(), [](char c) {
        return c == '/' || static_cast<unsigned char>(c) < 0x20;
    });
    return !hasSlashOrControl && cp932::find(name, '\\') == cp932::npos;
}

} // namespace platform
