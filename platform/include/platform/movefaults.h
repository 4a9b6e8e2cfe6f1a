#pragma once

// A seam through which tests make single steps of the no-replace moves fail, to reach
// failures that a test run as root on one disk cannot cause for real: a refused
// permission, a full disk, another file system, a file system that refuses the
// no-replace flag, hard links or unnamed files, a write that breaks off in the middle
// of a copy, a call interrupted by a signal. Tests also use it to act at an exact
// moment of a move, or to end the process there.

#include <functional>

namespace platform::testing {

enum class MoveStep {
    Rename,       // each no-replace rename of a file within its file system
    Link,         // each hard link of the link-and-unlink way
    RemoveSource, // removing the old name once the new one is in place
    PutBack,      // giving a file set aside for removal its name back, as it was not the one moved
    CopyData,     // each chunk of data copied to another file system
    SyncCopy,     // each flush of finished copies (their data, then their names) to their disk
    OpenFile,     // each open of a source to copy, or of its copy
    CloseFile,    // each close of a copy
    UnnamedCopy,  // creating a copy that has no name yet
    NameCopy,     // giving a finished copy its final name
    RenameOverClaim, // on a file system without no-replace renames and hard links: the
                     // moment after a new name has been claimed, before the last look at the
                     // claim and the rename over it
};

// An answer for RenameOverClaim that makes the rename answer done without renaming,
// as a faulty driver might, so that the check after it can be seen at work.
inline constexpr int kAnswerDoneWithoutDoing = -1;

// While a hook is set, the move asks it before each step; a nonzero answer makes the
// step fail with that errno value instead of running (kAnswerDoneWithoutDoing aside).
// An empty hook removes it.
using MoveFaultHook = std::function<int(MoveStep)>;
void setMoveFaultHook(MoveFaultHook hook);

} // namespace platform::testing
