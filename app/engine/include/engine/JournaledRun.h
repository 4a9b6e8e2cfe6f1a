#pragma once

// A rename plan run under its journal: the plan goes to the disk before the first
// file moves, and what each move did follows it in batches, while the outcomes go on
// to the caller's observer as RunRenamePlan reports them.

#include "engine/PassJournal.h"
#include "engine/RenamePlan.h"

#include <span>
#include <string>
#include <vector>

struct JournaledRunResult {
    // Why the plan could not be written (an errno value): then no file has moved.
    int beginError = 0;
    // Why a later record could not be written; the pass stopped at the next file and
    // its journal stays unfinished.
    int recordError = 0;
    bool stopped = false;
    std::string journal; // the journal's native path, once written
};

// Runs moves with their journal in folder (JournalFolder() for the product). Once
// the pass has ended its journal is marked complete, and the oldest complete
// journals beyond the history are removed.
JournaledRunResult RunJournaledPlan(const std::string& folder, PassKind kind, const CString& targetDir,
                                    std::span<const PlannedMove> moves, const std::vector<bool>& rawSources,
                                    RenameObserver& observer);

namespace journal::testing {
// Whether RunJournaledPlan writes its journal; on unless a benchmark turns it off to
// measure what the journal costs a pass. Without it the moves run exactly as they
// would under the journal, and the result names no journal. The product never
// touches this.
void SetJournalWriting(bool enabled);
} // namespace journal::testing
