/*
 * Reads a folder's journals back, to list the finished rename passes newest first and to prepare
 * one of them for being taken back. Taking back an older pass depends on what later passes did to
 * the same paths, so their journals are gathered first and handed to JournaledUndo with the pass's
 * own.
 */
#include "engine/PassHistory.h"

#include <algorithm>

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

// What the passes after journal did to the paths of its files, in the order they ran.
LaterPasses PassesAfter(const std::vector<std::string>& files, const std::string& journal)
{
    LaterPasses later;
    // JournalFiles sorts oldest first, so what follows the journal ran after it; a journal not in
    // the list gives no later passes.
    for (auto file = std::find(files.begin(), files.end(), journal); file != files.end(); ++file) {
        if (*file == journal)
            continue;
        const auto contents = ReadJournal(*file);
        if (!contents || contents->kind == PassKind::Recovery)
            continue;
        for (std::size_t n = 0; n < contents->outcomes.size(); ++n) {
            const JournalContents::Outcome& outcome = contents->outcomes[n];
            const PlannedMove& move = contents->moves[outcome.move];
            // A rename that still stands took the file away from its source path.
            if (contents->kind == PassKind::Rename && !contents->takenBack[n])
                later.movedOn.insert(move.source);
            else if (contents->kind == PassKind::Undo && outcome.temporary.empty())
                later.putBack[move.destination] = outcome.fingerprint;
        }
    }
    return later;
}

} // namespace

PassTakeBack TakeBackPass(const std::string& folder, const std::string& journal)
{
    PassTakeBack takeBack;
    const auto contents = ReadJournal(journal);
    if (!contents || contents->kind != PassKind::Rename || !contents->complete)
        return takeBack;
    takeBack.undo =
        JournaledUndo::FromJournal(journal, *contents, PassesAfter(JournalFiles(folder), journal), takeBack.movedLater);
    return takeBack;
}
