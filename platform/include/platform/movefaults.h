#pragma once

// A seam through which tests make single steps of moveFileNoReplace fail, to reach
// failures that a test run as root on one disk cannot cause for real: a refused
// permission, a full disk, another file system, a file system that refuses the
// no-replace flag or hard links, a write that breaks off in the middle of a copy.

#include <functional>

namespace platform::testing {

enum class MoveStep {
    Rename,       // each no-replace rename
    Link,         // each hard link of the link-and-unlink way
    RemoveSource, // removing the old name once the new one is in place
    CopyData,     // each chunk of data copied to another file system
    SyncCopy,     // flushing the finished copy to its disk
};

// While a hook is set, the move asks it before each step; a nonzero answer makes the
// step fail with that errno value instead of running. An empty hook removes it.
using MoveFaultHook = std::function<int(MoveStep)>;
void setMoveFaultHook(MoveFaultHook hook);

} // namespace platform::testing
