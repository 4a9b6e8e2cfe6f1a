#pragma once

// The pieces the moves are built from, shared by the move within one file system,
// the copy to another one and the pass that batches those copies. Each step answers
// 0 on success or the errno value of its failure, so that a failure is passed on and
// decided on in one place (classify).

#include "platform/filemove.h"
#include "platform/filesystem.h"
#include "platform/movefaults.h"
#include "platform/types.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::detail {

// A move's two paths in native form ("/", UTF-8).
struct NativeMove {
    std::string from;
    std::string to;
};

// The native paths of a move, or the refusal of paths that would name something else
// than the caller meant (a name that is empty, "." or "..", a text that does not
// convert exactly, a NUL byte).
std::variant<NativeMove, MoveResult> resolveMove(const CString& from, const CString& to);
// The same through a pass's resolver, which looks each folder up once.
std::variant<NativeMove, MoveResult> resolveMove(const CString& from, const CString& to, PathResolver& paths);
// The native paths of a move back to the name a file had, written in the form it had
// (formerEntryPath). The folder may hold that name in another form as well: the file
// stood beside that twin before, so the way back is not refused for it.
std::variant<NativeMove, MoveResult> resolveMoveBack(const CString& from, const CString& to, NameForm form);

// Renames within one file system as renameWithin does, and also a rename that changes
// only the letter case on a file system that ignores case. EXDEV says that the two
// paths are on different file systems. newVersionKeptAs is as for removeExactly.
int renameOnOneFileSystem(const NativeMove& move, std::string* newVersionKeptAs = nullptr);

// What the test hook answers for this step (0 when no hook is set).
int injectedError(testing::MoveStep step);

// The errno value that says a file was changed, replaced or opened for writing while
// it was being moved; classify answers InUse for it.
constexpr int kChangedMeanwhile = EBUSY;

// Calls f until it answers something other than -1 with errno EINTR: an interrupted
// call is tried again, as nothing of it was done.
template <typename F>
auto retryInterrupted(F f)
{
    for (;;) {
        const auto result = f();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// Renames within one file system, never replacing anything already at to: with the
// no-replace flag, else by a hard link and the exact removal of the old name, else
// (a file system with neither) by looking first. newVersionKeptAs is as for
// removeExactly.
int renameWithin(const std::string& from, const std::string& to, std::string* newVersionKeptAs = nullptr);

// Removes the name path only if it still names the very file expected (same device
// and inode) and unchanged() still holds once the name has been taken away: the name
// is first renamed aside to a unique name in its folder, so that a new file saved
// under path meanwhile is never the one removed. If the file turns out to be another
// one, or changed, it goes back to path and kChangedMeanwhile is answered. If another
// program has created a file under path by then, the file set aside goes to a free
// numbered name beside it ("photo (2).jpg", in the form path has), and that name goes
// to newVersionKeptAs; only where no such name can be had does it stay whole under
// the hidden aside name, which newVersionKeptAs hears instead.
int removeExactly(const std::string& path, const struct stat& expected, const std::function<bool()>& unchanged,
                  std::string* newVersionKeptAs = nullptr);

// Renames a file that only this process knows by its name (a copy under way, a file
// set aside) to to, never replacing a file there.
int renameOwnFile(const std::string& own, const std::string& to);

// Unlinks path if it names the file given (same device and inode); a name that
// another program has taken meanwhile is left alone.
void unlinkIfSame(const std::string& path, const struct stat& file);

bool sameEntry(const struct stat& a, const struct stat& b);
std::string parentFolder(std::string_view path);
std::string_view lastComponent(std::string_view path);

// A name in path's folder that no file has now, for a file set aside: hidden, and
// naming this process.
std::string uniqueNameBeside(const std::string& path);

// The path beside nativePath under the temporary name made from its last component,
// as temporaryName makes it; the native name is cut short by its own bytes, before a
// whole UTF-8 character.
std::string temporaryPathBeside(const std::string& nativePath, std::string_view what, unsigned number);

// The result a failure means, telling a missing source from a missing destination
// folder by looking at from.
MoveResult classify(int error, const std::string& from);

} // namespace platform::detail
