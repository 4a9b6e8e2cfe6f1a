#include "platform/filemove.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/movefaults.h"
#include "platform/movepass.h"
#include "platform/temporarynames.h"

#include "moveways.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

namespace detail {

namespace {

testing::MoveFaultHook g_faultHook;

} // namespace

int injectedError(testing::MoveStep step)
{
    return g_faultHook ? g_faultHook(step) : 0;
}

} // namespace detail

namespace {

using namespace detail;
using testing::MoveStep;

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

// The errno value for a rename that its file system answered as done although the
// file is not where it should be; classify answers Other for it.
constexpr int kRenameNotDone = EIO;

// Whether the rename of the file that was source at from has really reached to: to
// names that very file (device, inode and size) and from no longer does (it names
// nothing, or a file that another program has made there since). A driver that
// answers done without doing it is caught here, the file still findable under one of
// the two names.
bool renameArrived(const std::string& from, const std::string& to, const struct stat& source)
{
    struct stat arrived {}, left {};
    if (lstat(to.c_str(), &arrived) != 0 || !sameEntry(arrived, source) || arrived.st_size != source.st_size)
        return false;
    if (lstat(from.c_str(), &left) == 0)
        return !sameEntry(left, source);
    return errno == ENOENT;
}

// The claim and the rename over it, for a source whose identity is held.
int renameHeldOverClaim(const std::string& from, const std::string& to, const struct stat& source)
{
    // mknod makes the empty file without opening it: a FUSE driver would set aside a
    // file still open when something is renamed over it.
    if (mknod(to.c_str(), S_IFREG | 0600, 0) != 0)
        return errno;
    const int injected = injectedError(MoveStep::RenameOverClaim);
    struct stat claim {};
    if (lstat(to.c_str(), &claim) != 0 || !S_ISREG(claim.st_mode) || claim.st_size != 0)
        return EEXIST;
    int error = injected;
    if (injected == testing::kAnswerDoneWithoutDoing)
        error = 0;
    else if (injected == 0 && std::rename(from.c_str(), to.c_str()) != 0)
        error = errno;
    if (error == 0 && !renameArrived(from, to, source))
        error = kRenameNotDone;
    if (error != 0)
        unlinkIfSame(to, claim);
    return error;
}

// Renames on a file system with neither no-replace renames nor hard links (exFAT and
// FAT through FUSE), where the only rename there is replaces what it finds. The new
// name is first claimed by creating an empty file under it, which fails where any
// file, folder or link of that name (in any letter case, on a disk that ignores case)
// is there already; the file is then renamed over the claim only if the name still
// holds an empty regular file. So a file that another program creates under the name
// before the claim makes the move fail as "exists", and one it tries to create after
// the claim finds the name taken; a program that writes into the claim before the
// last look keeps what it wrote, and the move fails. What no call closes is the
// moment between that last look and the rename: a program that then deletes or
// replaces the claim with a file of its own, or writes into the claim it had opened,
// loses that file. A kill between the claim and the rename leaves the empty claim
// under the new name, the file whole under its old one. Every rename here is checked
// afterwards (renameArrived).
int renameOverClaim(const std::string& from, const std::string& to)
{
    // The source is held until the check (O_PATH opens nothing in the driver): a FUSE
    // driver that numbers files as the kernel looks them up gives a file that the
    // kernel has forgotten meanwhile a new inode number.
    const int held = open(from.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno;
    struct stat source {};
    const int error = fstat(held, &source) == 0 ? renameHeldOverClaim(from, to, source) : errno;
    close(held);
    return error;
}

// Takes the name path away to aside in one step, whatever file it names right now.
int setAside(const std::string& path, const std::string& aside)
{
    const int error = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    return noReplaceRefused(error) ? renameOverClaim(path, aside) : error;
}

std::string_view lastOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace detail {

int renameOwnFile(const std::string& own, const std::string& to)
{
    const int error = renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (!noReplaceRefused(error))
        return error;
    const int linkError = linkat(AT_FDCWD, own.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
    if (linkError == 0)
        unlink(own.c_str());
    return hardLinkRefused(linkError) ? renameOverClaim(own, to) : linkError;
}

std::string_view lastComponent(std::string_view path)
{
    return lastOf(path);
}

std::string parentFolder(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

bool sameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string uniqueNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return parentFolder(path) + "/.fylora-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

namespace {

// The name path would have with " (n)" before its extension: "photo (2).jpg". The
// native bytes are split at their last ".", which is right for every name form: a
// "." byte is never part of a UTF-8 sequence, nor the trail byte of a raw Shift-JIS
// character. A name that begins with its only "." has no extension.
std::string numberedName(const std::string& path, int number)
{
    const std::size_t nameStart = path.size() - lastOf(path).size();
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + " (" + std::to_string(number) + ")" + path.substr(dot);
}

// Whether the name is free in every form the listing reads alike: a name that is
// only another spelling of an existing one would leave the file out of the list.
bool freeInEveryForm(const std::string& candidate)
{
    const auto internal = internalPath(candidate);
    return !internal || !pathExists(*internal);
}

// Gives a file that was set aside, and is still the user's (a new version found in
// its place), its name back. Should another program have taken that name meanwhile,
// the file goes to the first free numbered name beside it, so that it never stays
// under a hidden name while a visible one can be had. keptAs hears where it is when
// that is not path.
void putBack(const std::string& aside, const std::string& path, std::string* keptAs)
{
    if (injectedError(MoveStep::PutBack) == 0 && renameOwnFile(aside, path) == 0)
        return;
    std::string kept = aside;
    for (int number = 2; number < 1000; ++number) {
        const std::string candidate = numberedName(path, number);
        if (!freeInEveryForm(candidate))
            continue;
        const int error = renameOwnFile(aside, candidate);
        if (error == 0) {
            kept = candidate;
            break;
        }
        if (error != EEXIST)
            break;
    }
    if (keptAs)
        *keptAs = kept;
}

} // namespace

int removeExactly(const std::string& path, const struct stat& expected, const std::function<bool()>& unchanged,
                  std::string* newVersionKeptAs)
{
    if (const int error = injectedError(MoveStep::RemoveSource))
        return error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = uniqueNameBeside(path);
        const int error = setAside(path, aside);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        struct stat now {};
        if (lstat(aside.c_str(), &now) == 0 && sameEntry(now, expected) && unchanged()) {
            if (unlink(aside.c_str()) == 0)
                return 0;
            const int unlinkError = errno;
            putBack(aside, path, newVersionKeptAs);
            return unlinkError;
        }
        putBack(aside, path, newVersionKeptAs);
        return kChangedMeanwhile;
    }
    return EEXIST;
}

void unlinkIfSame(const std::string& path, const struct stat& file)
{
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && sameEntry(now, file))
        unlink(path.c_str());
}

int renameWithin(const std::string& from, const std::string& to, std::string* newVersionKeptAs)
{
    const int renameError = renameNoReplace(from, to);
    if (!noReplaceRefused(renameError))
        return renameError;

    // A link never replaces either. Then exactly the linked file loses its old name:
    // a new file saved under that name in between keeps it, and the move is undone.
    // Should the undoing fail, the file has two names, which loses nothing.
    const int linkError = hardLink(from, to);
    if (linkError == 0) {
        struct stat linked {};
        if (lstat(to.c_str(), &linked) != 0)
            return errno;
        const int error = removeExactly(from, linked, [] { return true; }, newVersionKeptAs);
        // When the old name has gone already (another program took it away), the new
        // name is the file's only one and stays: the move counts as done.
        if (error == 0 || error == ENOENT)
            return 0;
        unlinkIfSame(to, linked);
        return error;
    }
    if (!hardLinkRefused(linkError))
        return linkError;
    return renameOverClaim(from, to);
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
    case kChangedMeanwhile:
    case ETXTBSY:
        return MoveResult::InUse;
    default:
        return MoveResult::Other;
    }
}

} // namespace detail

namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether the folder is on a FUSE file system. The FAT and exFAT drivers there fold
// case but give each spelling of a name an inode of its own, so the inode cannot
// tell whether two spellings name one file.
bool onFuse(const std::string& folder)
{
    struct statfs fs {};
    return statfs(folder.c_str(), &fs) == 0 && fs.f_type == FUSE_SUPER_MAGIC;
}

// Whether to may name the very file that from names, in the same folder, under a
// name that differs from from's only in ASCII letter case: what a file system that
// ignores case reports as "exists" for a rename that only changes case. Most say so
// by giving both spellings one inode; on FUSE, where the inode cannot tell, it is
// taken to be so. Either way the rename through a temporary name decides without
// harm: its first step frees to only if to is from, and where to is another file
// (two hard links of one file, or two files of a disk that keeps case apart) its
// second step finds to taken and the file goes back. Names that differ in more than
// ASCII case (full-width letters, say) are not taken for this, so such a rename on a
// case-ignoring disk fails as "exists", which is safe.
bool isCaseOnlyRename(const std::string& from, const std::string& to)
{
    const auto fromName = lastComponent(from);
    const auto toName = lastComponent(to);
    if (fromName == toName || !equalIgnoringAsciiCase(fromName, toName))
        return false;
    const std::string folder = parentFolder(from);
    struct stat fromEntry {}, toEntry {}, fromFolder {}, toFolder {};
    return lstat(from.c_str(), &fromEntry) == 0 && lstat(to.c_str(), &toEntry) == 0
        && stat(folder.c_str(), &fromFolder) == 0 && stat(parentFolder(to).c_str(), &toFolder) == 0
        && sameEntry(fromFolder, toFolder) && (sameEntry(fromEntry, toEntry) || onFuse(folder));
}

// Renames in two no-replace steps through a temporary name in the same folder. On a
// file system that ignores case, the first step frees the destination name. Where
// the two names are really two hard links, the second step finds the destination
// taken, and the file goes back to its old name: no name is ever dropped. The
// temporary name says which file it is, for a process killed between the steps.
int renameThroughTemporary(const std::string& from, const std::string& to)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryPathBeside(from, kSwapTemporary, counter++);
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

bool isNameComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

} // namespace

namespace testing {

void setMoveFaultHook(MoveFaultHook hook)
{
    detail::g_faultHook = std::move(hook);
}

} // namespace testing

namespace detail {

namespace {

// Resolution of every path anew, for a single move.
struct ResolveEach {
    std::optional<ResolvedPath> resolve(std::string_view path) { return resolvePath(path); }
    std::optional<NewEntryPath> newEntry(std::string_view to, NameForm sourceForm, std::string_view nativeSource)
    {
        return newEntryPath(to, sourceForm, nativeSource);
    }
};

// The move between two native paths, or the refusal of paths that would name
// something else than the caller meant.
std::variant<NativeMove, MoveResult> checkedMove(std::optional<std::string> nativeFrom,
                                                 std::optional<std::string> nativeTo)
{
    // A NUL byte would end the path early at the system call, naming another file.
    if (!nativeFrom || !nativeTo || nativeFrom->find('\0') != std::string::npos
        || nativeTo->find('\0') != std::string::npos)
        return MoveResult::InvalidPath;
    if (!isNameComponent(lastComponent(*nativeFrom)) || !isNameComponent(lastComponent(*nativeTo)))
        return MoveResult::InvalidName;
    return NativeMove{std::move(*nativeFrom), std::move(*nativeTo)};
}

template <typename Paths>
std::variant<NativeMove, MoveResult> resolveMoveThrough(Paths& paths, const CString& from, const CString& to)
{
    // The source is the entry its name reads as; the new name keeps the form the
    // source's name has on disk (a raw name becomes UTF-8).
    const auto source = paths.resolve(from);
    const auto target = source ? paths.newEntry(to, source->lastForm, source->native) : std::nullopt;
    auto move = checkedMove(source ? std::optional<std::string>(source->native) : std::nullopt,
                            target ? std::optional<std::string>(target->native) : std::nullopt);
    if (std::holds_alternative<NativeMove>(move) && target->taken)
        return MoveResult::DestinationExists;
    return move;
}

} // namespace

std::variant<NativeMove, MoveResult> resolveMove(const CString& from, const CString& to)
{
    ResolveEach paths;
    return resolveMoveThrough(paths, from, to);
}

std::variant<NativeMove, MoveResult> resolveMove(const CString& from, const CString& to, PathResolver& paths)
{
    return resolveMoveThrough(paths, from, to);
}

std::variant<NativeMove, MoveResult> resolveMoveBack(const CString& from, const CString& to, NameForm form)
{
    return checkedMove(nativePath(from), formerEntryPath(to, form));
}

int renameOnOneFileSystem(const NativeMove& move, std::string* newVersionKeptAs)
{
    const int error = renameWithin(move.from, move.to, newVersionKeptAs);
    if (error == EEXIST && isCaseOnlyRename(move.from, move.to))
        return renameThroughTemporary(move.from, move.to);
    return error;
}

} // namespace detail

MoveResult writeNameAsRaw(const CString& path)
{
    const auto resolved = resolvePath(path);
    if (!resolved)
        return MoveResult::InvalidPath;
    const std::size_t separator = cp932::reverseFind(path, '\\');
    const std::string_view name = std::string_view(path).substr(separator == cp932::npos ? 0 : separator + 1);
    const std::string& native = resolved->native;
    const std::string raw = native.substr(0, native.size() - detail::lastComponent(native).size()) + std::string(name);
    if (resolved->lastForm == NameForm::Raw || raw == native)
        return MoveResult::Moved;
    if (raw.find('\0') != std::string::npos || !isNameComponent(name))
        return MoveResult::InvalidName;
    return detail::classify(detail::renameWithin(native, raw), native);
}

std::optional<MoveResult> fileNameRefusal(std::string_view name)
{
    if (!isNameComponent(name))
        return MoveResult::InvalidName;
    // "/", "*" and the control bytes are never the trail byte of a double-byte
    // character, so any such byte is refused: a control character and a "*" because
    // the folder listing leaves such names out, and the renamed file would drop out of
    // sight. "\" is searched character-wise, since 0x5C is the trail byte of many
    // characters.
    if (cp932::find(name, '/') != cp932::npos || cp932::find(name, '\\') != cp932::npos)
        return MoveResult::SeparatorInName;
    if (std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || static_cast<unsigned char>(c) < 0x20; }))
        return MoveResult::UnlistableCharacter;
    return std::nullopt;
}

} // namespace platform
