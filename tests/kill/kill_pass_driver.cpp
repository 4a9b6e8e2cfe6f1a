// Runs one rename pass for the kill tests, which trace this process and kill it after
// a chosen system call of the pass. Its arguments are the moves, each an internal
// source path followed by its destination, after an optional --without-unnamed-files,
// which makes the destinations' file systems refuse unnamed files as a FAT disk does.
// The pass starts right after the process stops itself with SIGSTOP, so that the
// tracer counts the calls of the pass alone; it writes its journal into the folder
// $XDG_STATE_HOME names, as the program does.

#include "engine/JournaledRun.h"
#include "engine/UndoRecord.h"

#include "platform/movefaults.h"

#include <cerrno>
#include <csignal>
#include <string_view>
#include <vector>

namespace {

class Unheard final : public RenameObserver {
public:
    void moveFinished(std::size_t, platform::MoveResult) override {}
};

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]) == "--without-unnamed-files") {
        platform::testing::setMoveFaultHook([](platform::testing::MoveStep step) {
            return step == platform::testing::MoveStep::UnnamedCopy ? EOPNOTSUPP : 0;
        });
        first = 2;
    }
    std::vector<PlannedMove> plan;
    for (int i = first; i + 1 < argc; i += 2)
        plan.push_back({static_cast<std::uint32_t>(plan.size()), argv[i], argv[i + 1]});

    raise(SIGSTOP);
    Unheard observer;
    RunJournaledPlan(JournalFolder(), PassKind::Rename, "", plan, SourcesWithRawNames(plan), observer);
    return 0;
}
