#include "engine/RenamePlan.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/movepass.h"
#include "platform/temporarynames.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

using platform::MoveResult;

constexpr std::size_t kNone = std::size_t(-1);

// Where the name of a path begins.
std::size_t NameStart(std::string_view path)
{
    const std::size_t separator = cp932::reverseFind(path, '\\');
    return separator == cp932::npos ? 0 : separator + 1;
}

// The path as its disk compares it: its folder as it is, its name folded as the disk
// folds case. Paths that need folding are kept in store.
std::string_view ComparedPath(const CString& path, platform::CaseFolding folding, std::deque<std::string>& store)
{
    if (folding == platform::CaseFolding::None)
        return path;
    const std::size_t nameStart = NameStart(path);
    return store.emplace_back(path.substr(0, nameStart)
                              + platform::comparedName(std::string_view(path).substr(nameStart), folding));
}

// Whether the folder of path holds an entry of exactly its name, rather than one that
// only a disk ignoring case takes for it.
bool HoldsTheNameItself(const CString& path)
{
    const std::size_t nameStart = NameStart(path);
    std::vector<platform::DirEntry> entries;
    if (nameStart == 0 || !platform::listDirectory(path.substr(0, nameStart - 1), entries))
        return true;
    const std::string_view name = std::string_view(path).substr(nameStart);
    return std::any_of(entries.begin(), entries.end(), [&](const platform::DirEntry& e) { return e.name == name; });
}

// Runs one plan. Each planned move's outcome goes to the observer as the move pass
// reports it, so moves to another file system can be finished together. The steps
// of a ring are run one at a time instead, each waited for, because every step
// decides the next; their outcomes reach the observer once the ring is settled.
class PlanRun final : public platform::MovePass::Observer {
public:
    PlanRun(std::span<const PlannedMove> moves, RenameObserver& observer)
        : m_moves(moves)
        , m_observer(observer)
        , m_after(moves.size(), kNone)
        , m_behindClaim(moves.size(), false)
        , m_state(moves.size(), State::Waiting)
        , m_pass(*this)
    {
        LinkWaits();
    }

    bool Run()
    {
        for (std::size_t i = 0; i < m_moves.size() && !m_stopped; ++i) {
            if (m_state[i] != State::Waiting)
                continue;
            if (m_observer.stopRequested()) {
                m_stopped = true;
                break;
            }
            if (m_moves[i].refusal) {
                m_state[i] = State::Done;
                m_observer.moveFinished(i, *m_moves[i].refusal);
                continue;
            }
            RunFrom(i);
        }
        m_pass.flush();
        return m_stopped;
    }

    void moveFinished(std::size_t tag, MoveResult result) override
    {
        if (tag < m_moves.size())
            m_observer.moveFinished(tag, result == MoveResult::DestinationExists ? WhyTaken(tag) : result);
        else if (tag == m_stepTag)
            m_stepResult = result;
    }

    void newVersionKeptAs(std::size_t tag, const CString& path) override
    {
        if (tag < m_moves.size())
            m_observer.newVersionKeptAs(tag, path);
    }

    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }
    void flushed() override { m_observer.batchFlushed(); }

private:
    // Why the destination of the move at index was taken: on a disk that ignores case,
    // a name that differs from it only in case may be what was there, or where the
    // first move to claim that name went.
    MoveResult WhyTaken(std::size_t index) const
    {
        const PlannedMove& move = m_moves[index];
        if (move.destinationFolding == platform::CaseFolding::None)
            return MoveResult::DestinationExists;
        std::size_t first = index;
        while (m_behindClaim[first])
            first = m_after[first];
        if (first != index)
            return m_moves[first].destination == move.destination ? MoveResult::DestinationExists
                                                                  : MoveResult::CaseClashWithEarlierMove;
        return HoldsTheNameItself(move.destination) ? MoveResult::DestinationExists : MoveResult::CaseClash;
    }

    // Each move waits for at most one other. The first move in list order that names
    // a destination waits for the move whose source that destination is; each later
    // one waits for the one before it, since only once the earlier claims are settled
    // is it known whether the name is still free for it (the kernel refuses it unless
    // they failed). A move that frees a name thus always runs before the move waiting
    // for that name, whatever else claims the name it goes to itself. Names are
    // compared as their disks compare them.
    void LinkWaits()
    {
        struct Slot {
            std::size_t source = kNone;
            std::size_t lastClaim = kNone;
        };
        std::unordered_map<std::string_view, Slot> slots;
        slots.reserve(m_moves.size() * 2);
        std::deque<std::string> folded;
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (m_moves[i].refusal)
                continue;
            Slot& slot = slots[ComparedPath(m_moves[i].source, m_moves[i].sourceFolding, folded)];
            if (slot.source == kNone)
                slot.source = i;
        }
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (m_moves[i].refusal)
                continue;
            Slot& slot = slots[ComparedPath(m_moves[i].destination, m_moves[i].destinationFolding, folded)];
            if (slot.lastClaim != kNone) {
                m_after[i] = slot.lastClaim;
                m_behindClaim[i] = true;
            } else if (slot.source != i) {
                m_after[i] = slot.source;
            }
            slot.lastClaim = i;
        }
    }

    // Follows the waits from move first and runs what it meets from the far end back,
    // each move into the name the one before freed. Where the waits come round, a
    // ring of moves that free each other's names is broken through a temporary name;
    // a round that goes through a later claim of a name cannot succeed as a whole
    // (its first claim waits for it), so it is run as a chain that begins with that
    // claim.
    void RunFrom(std::size_t first)
    {
        std::vector<std::size_t> path;
        std::size_t next = first;
        while (next != kNone && m_state[next] == State::Waiting) {
            m_state[next] = State::OnPath;
            path.push_back(next);
            next = m_after[next];
        }
        // The first move of this call is the file in hand; before each later one the
        // observer may stop the run.
        bool askStop = false;
        if (next != kNone && m_state[next] == State::OnPath) {
            const auto roundBegin = std::find(path.begin(), path.end(), next);
            std::vector<std::size_t> round(roundBegin, path.end());
            path.erase(roundBegin, path.end());
            const auto claim =
                std::find_if(round.begin(), round.end(), [this](std::size_t m) { return m_behindClaim[m]; });
            if (claim == round.end()) {
                RunRing(round);
                askStop = true;
            } else {
                // From the claim back round the circle, each member waiting for the next.
                std::rotate(round.begin(), claim + 1, round.end());
                path.insert(path.end(), round.begin(), round.end());
            }
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (askStop && m_observer.stopRequested()) {
                m_stopped = true;
                return;
            }
            askStop = true;
            Move(*it);
        }
    }

    void Move(std::size_t i)
    {
        // The source this move waits for may still be on its way to another file
        // system; it is freed once the pass has finished that move.
        if (m_after[i] != kNone && !m_behindClaim[i] && m_pass.hasPending())
            m_pass.flush();
        m_state[i] = State::Done;
        m_pass.move(i, m_moves[i].source, m_moves[i].destination);
    }

    // One step of a ring, waited for: start(tag) hands it to the pass.
    template <typename Start>
    MoveResult Await(Start start)
    {
        m_stepTag = m_moves.size() + m_steps++;
        m_stepResult.reset();
        start(m_stepTag);
        if (!m_stepResult)
            m_pass.flush();
        return m_stepResult.value_or(MoveResult::Other);
    }

    MoveResult Step(const CString& from, const CString& to)
    {
        return Await([&](std::size_t tag) { m_pass.move(tag, from, to); });
    }

    // A step back to the name a file had, in the form that name had on disk.
    MoveResult StepBack(const CString& from, const CString& to, platform::NameForm form)
    {
        return Await([&](std::size_t tag) { m_pass.moveBack(tag, from, to, form); });
    }

    // Moves from to a new name beside it that nothing else has. The name says which
    // file it is and that it is on its way, so that a person finds a file that a pass
    // ended midway (a killed process) leaves there; the observer hears the name before
    // the file goes there, and a refusal (its record cannot be kept) leaves it.
    MoveResult Park(std::size_t member, const CString& from, CString& temporary)
    {
        static std::atomic<unsigned> counter{0};
        const std::size_t nameStart = NameStart(from);
        const std::string_view name = std::string_view(from).substr(nameStart);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = from.substr(0, nameStart) + platform::temporaryName(name, platform::kSwapTemporary, counter++);
            if (!m_observer.parking(member, temporary))
                return MoveResult::Other;
            const MoveResult result = Step(from, temporary);
            if (result != MoveResult::DestinationExists)
                return result;
        }
        return MoveResult::DestinationExists;
    }

    // ring[m] waits for ring[m + 1], and the last for ring[0]. The first member goes
    // to a temporary name, the others follow from the last back, and the first takes
    // its destination last. A member whose file has vanished frees its name all the
    // same, so the ring goes on. Should another step fail, the members that moved go
    // back, the newest first, and the first member returns to its own name, each
    // byte for byte as it had it; a file whose own name is taken meanwhile stays where
    // it is, which loses nothing.
    void RunRing(const std::vector<std::size_t>& ring)
    {
        for (const std::size_t member : ring)
            m_state[member] = State::Done;
        // A name that its folder also holds in another form stays taken by that twin
        // when its listed file moves away, so the step into it would be refused with
        // the ring half done. Such a ring is not started: each of its names stays
        // taken.
        const bool twinned = std::any_of(ring.begin(), ring.end(), [this](std::size_t member) {
            return platform::hasTwin(m_moves[member].destination);
        });
        if (twinned) {
            for (const std::size_t member : ring)
                m_observer.moveFinished(member, MoveResult::DestinationExists);
            return;
        }
        std::vector<platform::NameForm> forms;
        for (const std::size_t member : ring) {
            const auto source = platform::resolvePath(m_moves[member].source);
            forms.push_back(source ? source->lastForm : platform::NameForm::Windows);
        }
        const PlannedMove& first = m_moves[ring[0]];
        CString temporary;
        const MoveResult parked = Park(ring[0], first.source, temporary);
        if (parked != MoveResult::Moved) {
            // The others are now a chain that ends at the first member's source, which
            // the kernel finds taken unless that file has vanished.
            m_observer.moveFinished(ring[0], parked);
            for (std::size_t m = ring.size() - 1; m >= 1; --m)
                Move(ring[m]);
            return;
        }

        std::vector<std::size_t> moved; // in the order they moved
        std::size_t broken = kNone;
        MoveResult why = MoveResult::Moved;
        for (std::size_t m = ring.size() - 1; m >= 1; --m) {
            const PlannedMove& move = m_moves[ring[m]];
            const MoveResult result = Step(move.source, move.destination);
            if (result == MoveResult::Moved) {
                moved.push_back(m);
            } else if (result == MoveResult::SourceMissing) {
                m_observer.moveFinished(ring[m], result);
            } else {
                broken = m;
                why = result;
                break;
            }
        }
        if (broken == kNone) {
            why = Step(temporary, first.destination);
            if (why == MoveResult::Moved) {
                for (const std::size_t m : moved)
                    m_observer.moveFinished(ring[m], MoveResult::Moved);
                m_observer.moveFinished(ring[0], MoveResult::Moved);
                return;
            }
            broken = 0;
        }

        if (broken >= 1)
            m_observer.moveFinished(ring[broken], why);
        // The members between the first and the broken step were not reached: their
        // destinations are still taken.
        for (std::size_t m = 1; m < broken; ++m)
            m_observer.moveFinished(ring[m], MoveResult::DestinationExists);
        for (auto m = moved.rbegin(); m != moved.rend(); ++m) {
            const PlannedMove& move = m_moves[ring[*m]];
            // A member that cannot go back stays under its converted name.
            const bool back = StepBack(move.destination, move.source, forms[*m]) == MoveResult::Moved;
            m_observer.moveFinished(ring[*m], back ? why : MoveResult::Moved);
        }
        const bool back = StepBack(temporary, first.source, forms[0]) == MoveResult::Moved;
        m_observer.moveFinished(ring[0], why);
        if (!back)
            m_observer.leftUnderTemporary(ring[0], temporary);
    }

    std::span<const PlannedMove> m_moves;
    RenameObserver& m_observer;
    // Where a move stands in the run: not reached, on the path of waits being
    // followed, or run.
    enum class State : std::uint8_t { Waiting, OnPath, Done };

    std::vector<std::size_t> m_after;  // the move this one waits for
    std::vector<bool> m_behindClaim;   // waits for an earlier claim of its destination
    std::vector<State> m_state;
    bool m_stopped = false;
    std::size_t m_steps = 0;
    std::size_t m_stepTag = kNone;
    std::optional<MoveResult> m_stepResult;
    platform::MovePass m_pass;
};

} // namespace

bool RunRenamePlan(std::span<const PlannedMove> moves, RenameObserver& observer)
{
    PlanRun run(moves, observer);
    return run.Run();
}
