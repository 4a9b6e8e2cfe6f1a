#include "engine/JournaledRun.h"

#include "ParallelChunks.h"

#include "platform/fileidentity.h"
#include "platform/handoff.h"

#include <tbb/task_group.h>

#include <memory>
#include <vector>

namespace {

bool g_journalWriting = true;

// Outcomes handed on together: enough to keep the threads busy, few enough that the
// progress shown lags by a fraction of a second.
constexpr std::size_t kOutcomesPerBatch = 4096;
// Fingerprints taken by one task of a batch.
constexpr std::size_t kFingerprintsPerTask = 512;

// Hands each outcome on to the caller's observer with the fingerprint of the file
// where the move left it, and notes it in the journal when there is one. A
// fingerprint is a look-up of the file, which costs a good part of what its rename
// did, so the outcomes are gathered in batches whose fingerprints are taken on other
// threads, several at once, while the run goes on; a batch is handed on once the
// next one is full, in the order the run reported its outcomes, and every outcome is
// handed on before the move pass makes its copies durable and at the end of the run
// (Deliver). A record that cannot be written stops the pass at the next file: a pass
// never goes on without its record.
class OutcomeBatches final : public RenameObserver {
public:
    OutcomeBatches(PassJournal* journal, std::span<const PlannedMove> moves, RenameObserver& observer)
        : m_journal(journal)
        , m_moves(moves)
        , m_observer(observer)
    {
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        Add({Outcome::Finished, index, result,
             result == platform::MoveResult::Moved ? m_moves[index].destination : CString()});
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        Add({Outcome::Left, index, platform::MoveResult::Moved, temporary});
    }
    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        Add({Outcome::Kept, index, platform::MoveResult::Moved, path});
    }
    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }
    void batchFlushed() override
    {
        Deliver();
        if (m_journal)
            m_journal->Flush(true);
        m_observer.batchFlushed();
    }
    bool parking(std::size_t index, const CString& temporary) override
    {
        return (!m_journal || m_journal->Park(index, temporary) == 0) && m_observer.parking(index, temporary);
    }
    bool stopRequested() override { return (m_journal && m_journal->Error() != 0) || m_observer.stopRequested(); }

    // Hands on every outcome heard so far.
    void Deliver()
    {
        HandOnInFlight();
        Fingerprint(m_outcomes);
        HandOnAll(m_outcomes);
    }

private:
    struct Outcome {
        enum Kind : std::uint8_t { Finished, Left, Kept } kind;
        std::size_t index;
        platform::MoveResult result;
        CString path; // where the file is now, to be fingerprinted; empty when it did not move
        std::uint64_t fingerprint = 0;
    };

    void Add(Outcome outcome)
    {
        m_outcomes.push_back(std::move(outcome));
        if (m_outcomes.size() < kOutcomesPerBatch)
            return;
        HandOnInFlight();
        m_inFlight.swap(m_outcomes);
        m_fingerprinting->run(handoff::Handed([this] { Fingerprint(m_inFlight); }, &m_inFlight));
    }

    // Waits for the batch whose fingerprints are being taken, and hands it on.
    void HandOnInFlight()
    {
        if (m_inFlight.empty())
            return;
        m_fingerprinting->wait();
        handoff::Acquire(&m_inFlight);
        HandOnAll(m_inFlight);
    }

    static void Fingerprint(std::vector<Outcome>& outcomes)
    {
        ForChunks(outcomes.size(), kFingerprintsPerTask, [&outcomes](std::size_t begin, std::size_t end) {
            // A batch moves files, not folders, so the folders looked up stay as they are.
            platform::PathResolver paths;
            for (std::size_t i = begin; i < end; ++i) {
                Outcome& outcome = outcomes[i];
                if (outcome.kind != Outcome::Kept && !outcome.path.empty())
                    outcome.fingerprint = platform::fileFingerprint(outcome.path, paths).value_or(0);
            }
        });
    }

    void HandOnAll(std::vector<Outcome>& outcomes)
    {
        for (const Outcome& outcome : outcomes)
            HandOn(outcome);
        outcomes.clear();
        // Within one disk no flush of the pass follows; the records go to the kernel
        // now and then to keep the buffer small, and to the disk with the next batch
        // of copies or at the end. Recovery needs none of them: it tells each file by
        // its identity on the disk.
        if (m_journal && m_journal->FlushDue())
            m_journal->Flush(false);
    }

    void HandOn(const Outcome& outcome)
    {
        switch (outcome.kind) {
        case Outcome::Finished:
            if (!outcome.path.empty()) {
                if (m_journal)
                    m_journal->Done(outcome.index, outcome.fingerprint);
                m_observer.fingerprintTaken(outcome.index, outcome.fingerprint);
            }
            m_observer.moveFinished(outcome.index, outcome.result);
            break;
        case Outcome::Left:
            if (m_journal)
                m_journal->Left(outcome.index, outcome.fingerprint, outcome.path);
            m_observer.fingerprintTaken(outcome.index, outcome.fingerprint);
            m_observer.leftUnderTemporary(outcome.index, outcome.path);
            break;
        case Outcome::Kept:
            m_observer.newVersionKeptAs(outcome.index, outcome.path);
            break;
        }
    }

    PassJournal* m_journal;
    std::span<const PlannedMove> m_moves;
    RenameObserver& m_observer;
    std::vector<Outcome> m_outcomes; // being gathered
    std::vector<Outcome> m_inFlight; // being fingerprinted
    // Held apart, since a task group may throw from its end, which an observer's may not.
    std::unique_ptr<tbb::task_group> m_fingerprinting = std::make_unique<tbb::task_group>();
};

} // namespace

JournaledRunResult RunJournaledPlan(const std::string& folder, PassKind kind, const CString& targetDir,
                                    std::span<const PlannedMove> moves, const std::vector<bool>& rawSources,
                                    RenameObserver& observer)
{
    JournaledRunResult result;
    if (!g_journalWriting) {
        OutcomeBatches outcomes(nullptr, moves, observer);
        result.stopped = RunRenamePlan(moves, outcomes);
        outcomes.Deliver();
        return result;
    }
    PassJournal journal;
    if ((result.beginError = journal.Begin(folder, kind, targetDir, moves, rawSources)))
        return result;
    result.journal = journal.Path();
    OutcomeBatches outcomes(&journal, moves, observer);
    result.stopped = RunRenamePlan(moves, outcomes);
    outcomes.Deliver();
    // The last records, then the mark; a journal that failed on the way stays
    // unfinished, so that the next start looks at what the pass left.
    if (!journal.Error())
        journal.Complete();
    result.recordError = journal.Error();
    if (!result.recordError)
        PruneJournals(folder);
    return result;
}

void journal::testing::SetJournalWriting(bool enabled)
{
    g_journalWriting = enabled;
}
