#include "engine/PassHistory.h"

#include <algorithm>
#include <unordered_set>

std::vector<PassSummary> PassHistory(const std::string& folder)
{
    std::vector<PassSummary> history;
    const std::vector<std::string> files = JournalFiles(folder);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const auto contents = ReadJournal(*file);
        if (!contents || contents->kind != PassKind::Rename || !contents->complete)
            continue;
        history.push_back({*file, contents->time, contents->targetDir, contents->outcomes.size(), contents->undone});
    }
    return history;
}

namespace {

// The paths from which the rename passes after journal moved a file that is still
// where they put it.
std::unordered_set<CString> MovedOnAfter(const std::vector<std::string>& files, const std::string& journal)
{
    std::unordered_set<CString> movedOn;
    for (auto file = std::find(files.begin(), files.end(), journal); file != files.end(); ++file) {
        if (*file == journal)
            continue;
        const auto contents = ReadJournal(*file);
        if (!contents || contents->kind != PassKind::Rename)
            continue;
        for (std::size_t n = 0; n < contents->outcomes.size(); ++n) {
            if (!contents->takenBack[n])
                movedOn.insert(contents->moves[contents->outcomes[n].move].source);
        }
    }
    return movedOn;
}

} // namespace

PassTakeBack TakeBackPass(const std::string& folder, const std::string& journal)
{
    PassTakeBack takeBack;
    const auto contents = ReadJournal(journal);
    if (!contents || contents->kind != PassKind::Rename || !contents->complete)
        return takeBack;
    takeBack.undo =
        JournaledUndo::FromJournal(journal, *contents, MovedOnAfter(JournalFiles(folder), journal), takeBack.movedLater);
    return takeBack;
}
