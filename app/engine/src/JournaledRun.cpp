#include "engine/JournaledRun.h"

#include "platform/fileidentity.h"

namespace {

bool g_journalWriting = true;

// Notes each outcome in the journal before passing it on. A record that cannot be
// written stops the pass at the next file: a pass never goes on without its record.
class JournalObserver final : public RenameObserver {
public:
    JournalObserver(PassJournal& journal, std::span<const PlannedMove> moves, RenameObserver& observer)
        : m_journal(journal)
        , m_moves(moves)
        , m_observer(observer)
    {
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        if (result == platform::MoveResult::Moved) {
            const std::uint64_t fingerprint = Fingerprint(m_moves[index].destination);
            m_journal.Done(index, fingerprint);
            m_observer.fingerprintTaken(index, fingerprint);
            // Within one disk no flush of the pass follows; the records go to the
            // kernel now and then to keep the buffer small, and to the disk with the
            // next batch of copies or at the end. Recovery needs none of them: it tells
            // each file by its identity on the disk.
            if (m_journal.FlushDue())
                m_journal.Flush(false);
        }
        m_observer.moveFinished(index, result);
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        const std::uint64_t fingerprint = Fingerprint(temporary);
        m_journal.Left(index, fingerprint, temporary);
        m_observer.fingerprintTaken(index, fingerprint);
        m_observer.leftUnderTemporary(index, temporary);
    }
    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_observer.newVersionKeptAs(index, path);
    }
    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }
    void batchFlushed() override
    {
        m_journal.Flush(true);
        m_observer.batchFlushed();
    }
    bool parking(std::size_t index, const CString& temporary) override
    {
        return m_journal.Park(index, temporary) == 0 && m_observer.parking(index, temporary);
    }
    bool stopRequested() override { return m_journal.Error() != 0 || m_observer.stopRequested(); }

private:
    std::uint64_t Fingerprint(const CString& path) { return platform::fileFingerprint(path, m_paths).value_or(0); }

    PassJournal& m_journal;
    std::span<const PlannedMove> m_moves;
    RenameObserver& m_observer;
    // The pass moves files, not folders, so the folders this looks up stay as they are.
    platform::PathResolver m_paths;
};

} // namespace

JournaledRunResult RunJournaledPlan(const std::string& folder, PassKind kind, const CString& targetDir,
                                    std::span<const PlannedMove> moves, const std::vector<bool>& rawSources,
                                    RenameObserver& observer)
{
    JournaledRunResult result;
    if (!g_journalWriting) {
        result.stopped = RunRenamePlan(moves, observer);
        return result;
    }
    PassJournal journal;
    if ((result.beginError = journal.Begin(folder, kind, targetDir, moves, rawSources)))
        return result;
    result.journal = journal.Path();
    JournalObserver journaled(journal, moves, observer);
    result.stopped = RunRenamePlan(moves, journaled);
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
