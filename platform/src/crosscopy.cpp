#include "crosscopy.h"

#include "platform/temporarynames.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace platform::detail {
namespace {

using testing::MoveStep;

// An open that an injected fault or a signal can interrupt; an interrupted open is
// tried again.
int openFile(const char* path, int flags, mode_t mode = 0)
{
    return retryInterrupted([&] {
        if (const int error = injectedError(MoveStep::OpenFile)) {
            errno = error;
            return -1;
        }
        return open(path, flags, mode);
    });
}

// Closes a descriptor. EINTR is no failure: Linux has released the descriptor even
// then, and closing it again could close another file's.
int closeFile(int fd)
{
    const int injected = injectedError(MoveStep::CloseFile);
    const int error = close(fd) == 0 ? 0 : errno;
    const int result = injected != 0 ? injected : error;
    return result == EINTR ? 0 : result;
}

// A read lease exists only while no one else has the file open for writing, and the
// kernel breaks it when someone opens the file for writing or truncates it. Holding
// one from before the copy until the source is removed therefore proves that nobody
// wrote to the file meanwhile, also through a shared writable mapping, which changes
// neither size nor times. A breaker waits until the lease goes, so the copy looks
// after every chunk and gives it up at once. The break is told by a signal to the
// holder, SIGIO by default, which would end the program: the lease is set to signal
// SIGURG, ignored unless handled, and then to signal no one at all.
// Answers 0 with the lease, EAGAIN when the file is open for writing, and another
// errno where no lease can be had (someone else's file, a file system without leases).
int takeReadLease(int fd)
{
    fcntl(fd, F_SETSIG, SIGURG);
    if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno;
    fcntl(fd, F_SETOWN, 0);
    return 0;
}

bool rangeCopyRefused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Copies all data of in to out, telling each chunk to afterChunk, which may stop the
// copy with an errno. The kernel's in-place copy is tried first; where it has no way
// between the two file systems, or reports an end of data early (as it does for some
// files it cannot copy so), plain reads decide where the data ends.
template <typename AfterChunk>
int copyData(int in, int out, AfterChunk afterChunk)
{
    constexpr std::size_t chunk = 1 << 20;
    constexpr std::size_t kBufferSize = 128 << 10;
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
                if (const int error = afterChunk(static_cast<std::uint64_t>(copied)))
                    return error;
                continue;
            }
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied < 0 && !rangeCopyRefused(errno))
                return errno;
            // Between file systems the data goes through a buffer of the size the
            // system's own copy tools use; larger writes were several times slower.
            inKernel = false;
            buffer.resize(kBufferSize);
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
        if (const int error = afterChunk(static_cast<std::uint64_t>(got)))
            return error;
    }
}

// An attribute the destination's file system does not hold, or does not let this
// user set (a trusted or security name, say), is left out, as the file itself is
// complete without it.
bool attributeLeftOut(int error)
{
    return error != EIO && error != EDQUOT;
}

// Copies the extended attributes, among them the access control list
// (system.posix_acl_access), where the destination holds them.
int copyExtendedAttributes(int in, int out)
{
    const ssize_t listSize = flistxattr(in, nullptr, 0);
    if (listSize <= 0)
        return 0;
    std::string names(static_cast<std::size_t>(listSize), '\0');
    const ssize_t got = flistxattr(in, names.data(), names.size());
    if (got <= 0)
        return 0;
    names.resize(static_cast<std::size_t>(got));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t size = fgetxattr(in, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = fgetxattr(in, name, value.data(), value.size());
        if (read < 0)
            continue;
        if (fsetxattr(out, name, value.data(), static_cast<std::size_t>(read), 0) != 0 && !attributeLeftOut(errno))
            return errno;
    }
    return 0;
}

// Whether a metadata change was refused because the destination cannot hold it: FAT
// and exFAT keep no Unix mode or owner, and their drivers say so in different words
// (the kernel's refuse the change, a FUSE driver may not implement the call at all).
// The file itself is complete without it, so such an answer is no reason to fail the
// move, as for a move by hand.
bool metadataNotHeld(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// Gives the copy the source's owner, group, mode, extended attributes and times.
// Where the owner or the group cannot be kept (a user who is not root, a disk
// without owners), the copy is the mover's, and then it must not keep a set-user-ID
// or set-group-ID bit: that would make another user's program run as the mover.
int copyAttributes(int in, int out, const struct stat& source)
{
    if (fchown(out, source.st_uid, source.st_gid) != 0)
        fchown(out, static_cast<uid_t>(-1), source.st_gid);
    struct stat copy {};
    if (fstat(out, &copy) != 0)
        return errno;
    mode_t mode = source.st_mode & 07777;
    if (copy.st_uid != source.st_uid)
        mode &= ~S_ISUID;
    if (copy.st_gid != source.st_gid)
        mode &= ~S_ISGID;
    if (fchmod(out, mode) != 0 && !metadataNotHeld(errno))
        return errno;
    if (const int error = copyExtendedAttributes(in, out))
        return error;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    return futimens(out, times) == 0 || metadataNotHeld(errno) ? 0 : errno;
}

bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool sameContentTimes(const struct stat& a, const struct stat& b, bool sameChangeTime)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && (!sameChangeTime
            || (a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec));
}

} // namespace

CrossCopy::CrossCopy(NativeMove move)
    : m_move(std::move(move))
{
}

CrossCopy::~CrossCopy()
{
    if (m_out >= 0) {
        if (!m_named && !m_temporary.empty())
            unlink(m_temporary.c_str());
        closeFile(m_out);
    }
    if (m_in >= 0)
        close(m_in);
}

std::variant<std::unique_ptr<CrossCopy>, MoveResult> CrossCopy::make(const NativeMove& move, const Progress& progress)
{
    // Only a regular file is opened: opening a device can act on it (a tape rewinds, a
    // terminal may become the controlling one), a pipe would block.
    struct stat entry {};
    if (lstat(move.from.c_str(), &entry) != 0)
        return classify(errno, move.from);
    if (!S_ISREG(entry.st_mode))
        return MoveResult::NotRegularFile;
    // The copy would be refused at its name anyway; looking first spares the copying.
    struct stat existing {};
    if (lstat(move.to.c_str(), &existing) == 0)
        return MoveResult::DestinationExists;

    std::unique_ptr<CrossCopy> copy(new CrossCopy(move));
    // O_NOFOLLOW and O_NONBLOCK keep a link or pipe put there since the look from
    // being followed or blocking; the look after the open catches any other swap.
    copy->m_in = openFile(move.from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (copy->m_in < 0)
        return errno == ELOOP ? MoveResult::NotRegularFile : classify(errno, move.from);
    if (fstat(copy->m_in, &copy->m_source) != 0)
        return classify(errno, move.from);
    if (!S_ISREG(copy->m_source.st_mode) || !sameEntry(copy->m_source, entry))
        return MoveResult::InUse;
    const int lease = takeReadLease(copy->m_in);
    if (lease == EAGAIN || lease == EBUSY)
        return MoveResult::InUse;
    copy->m_leased = lease == 0;

    if (const int error = copy->fill(progress))
        return classify(error, move.from);
    return copy;
}

int CrossCopy::fill(const Progress& progress)
{
    // Only the owner may see a copy under a temporary name until it has its own mode.
    const std::string folder = parentFolder(m_move.to);
    const int unnamed = injectedError(MoveStep::UnnamedCopy);
    m_out = unnamed != 0 ? (errno = unnamed, -1) : openFile(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Without unnamed files the copy is written under a visible name that says it is
    // ours and unfinished, so that a copy left by a process killed meanwhile is seen.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; m_out < 0 && noUnnamedFiles(errno) && attempt < 100; ++attempt) {
        m_temporary = temporaryPathBeside(m_move.to, kPartTemporary, counter++);
        m_out = openFile(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_out < 0 && errno == EEXIST)
            errno = EINVAL; // taken: try the next name
        if (m_out < 0)
            m_temporary.clear();
    }
    if (m_out < 0)
        return errno;

    int error = copyData(m_in, m_out, [&](std::uint64_t bytes) {
        if (progress)
            progress(bytes);
        return leaseHeld() ? 0 : kChangedMeanwhile;
    });
    if (error == 0)
        error = copyAttributes(m_in, m_out, m_source);
    if (error == 0 && fstat(m_out, &m_copy) != 0)
        error = errno;
    return error;
}

bool CrossCopy::leaseHeld() const
{
    return !m_leased || fcntl(m_in, F_GETLEASE) == F_RDLCK;
}

bool CrossCopy::unchangedSinceCopied(bool sameChangeTime) const
{
    struct stat now {};
    return leaseHeld() && fstat(m_in, &now) == 0 && sameContentTimes(now, m_source, sameChangeTime);
}

int CrossCopy::giveFinalName()
{
    struct stat entry {};
    if (!unchangedSinceCopied(true) || lstat(m_move.from.c_str(), &entry) != 0 || !sameEntry(entry, m_source))
        return kChangedMeanwhile;
    if (const int error = injectedError(MoveStep::NameCopy))
        return error;
    int error = 0;
    if (!m_temporary.empty()) {
        error = renameOwnFile(m_temporary, m_move.to);
    } else {
        // A link never replaces a file. Through /proc any user may link an unnamed
        // file; AT_EMPTY_PATH, for a system without /proc, needs privileges.
        const std::string self = "/proc/self/fd/" + std::to_string(m_out);
        error = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_move.to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        if (error == ENOENT && access("/proc/self/fd", F_OK) != 0)
            error = linkat(m_out, "", AT_FDCWD, m_move.to.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    }
    if (error != 0)
        return error;
    m_named = true;
    return 0;
}

void CrossCopy::dropFinalName()
{
    if (!m_named)
        return;
    // A copy that had a temporary name has it no longer: it went to the final one.
    unlinkIfSame(m_move.to, m_copy);
    m_named = false;
    m_temporary.clear();
}

int CrossCopy::removeSource(std::string* newVersionKeptAs)
{
    // Setting the source aside changes its change time, so only content and
    // modification time are compared once it is aside; the lease covers the rest.
    return removeExactly(m_move.from, m_source, [this] { return unchangedSinceCopied(false); }, newVersionKeptAs);
}

int syncFileSystemOf(int fd)
{
    if (const int error = injectedError(MoveStep::SyncCopy))
        return error == EINTR ? syncFileSystemOf(fd) : error;
    return retryInterrupted([&] { return syncfs(fd); }) == 0 ? 0 : errno;
}

} // namespace platform::detail
