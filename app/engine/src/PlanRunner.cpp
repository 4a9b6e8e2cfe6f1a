#include "engine/RenamePlan.h"

#include "platform/cp932.h"
#include "platform/movepass.h"
#include "platform/temporarynames.h"

#include <atomic>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

using platform::MoveResult;

constexpr std::size_t kNone = std::size_t(-1);

// Runs one plan. Each planned move's outcome goes to the observer as the move pass
// reports it, so moves to another file system can be finished together. The steps
// of a ring are run one at a time instead, each waited for, because every step
// decides the next; their outcomes reach the observer once the ring is settled.
class PlanRun final : public platform::MovePass::Observer {
public:
    PlanRun(std::span<const PlannedMove> moves, RenameObserver& observer)
        : m_moves(moves)
        , m_observer(observer)
        , m_waitsFor(moves.size(), kNone)
        , m_done(moves.size(), false)
        , m_deferred(moves.size(), false)
        , m_pass(*this)
    {
        LinkWaits();
    }

    bool Run()
    {
        for (std::size_t i = 0; i < m_moves.size() && !m_stopped; ++i) {
            if (m_done[i] || m_deferred[i])
                continue;
            if (m_observer.stopRequested()) {
                m_stopped = true;
                break;
            }
            if (m_moves[i].refused) {
                m_done[i] = true;
                m_observer.moveFinished(i, MoveResult::InvalidName);
                continue;
            }
            RunFrom(i);
        }
        for (std::size_t i = 0; i < m_moves.size() && !m_stopped; ++i) {
            if (!m_deferred[i])
                continue;
            if (m_observer.stopRequested()) {
                m_stopped = true;
                break;
            }
            Move(i);
        }
        m_pass.flush();
        return m_stopped;
    }

    void moveFinished(std::size_t tag, MoveResult result) override
    {
        if (tag < m_moves.size())
            m_observer.moveFinished(tag, result);
        else if (tag == m_stepTag)
            m_stepResult = result;
    }

    void newVersionKeptAs(std::size_t tag, const CString& path) override
    {
        if (tag < m_moves.size())
            m_observer.newVersionKeptAs(tag, path);
    }

    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }

private:
    // Each move waits for at most one other: the move whose source is its destination.
    // Only the first move in list order that names a destination waits for it; the
    // later ones are deferred to the end, and nothing waits for their sources. Every
    // source is then waited for by at most one move, so the waits form simple chains
    // and rings.
    void LinkWaits()
    {
        struct Slot {
            std::size_t source = kNone;
            std::size_t claim = kNone;
        };
        std::unordered_map<std::string_view, Slot> slots;
        slots.reserve(m_moves.size() * 2);
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (m_moves[i].refused)
                continue;
            Slot& slot = slots[m_moves[i].source];
            if (slot.source == kNone)
                slot.source = i;
        }
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (m_moves[i].refused)
                continue;
            Slot& slot = slots[m_moves[i].destination];
            if (slot.claim == kNone)
                slot.claim = i;
            else
                m_deferred[i] = true;
        }
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (m_moves[i].refused || m_deferred[i])
                continue;
            const std::size_t freer = slots.find(m_moves[i].destination)->second.source;
            if (freer != kNone && freer != i && !m_deferred[freer])
                m_waitsFor[i] = freer;
        }
    }

    // Follows the waits from move first: a chain runs from its far end back to first,
    // each move into the name the one before freed; a ring is broken.
    void RunFrom(std::size_t first)
    {
        std::vector<std::size_t> chain{first};
        std::size_t next = m_waitsFor[first];
        while (next != kNone && !m_done[next] && next != first) {
            chain.push_back(next);
            next = m_waitsFor[next];
        }
        if (next == first) {
            RunRing(chain);
            return;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (it != chain.rbegin() && m_observer.stopRequested()) {
                m_stopped = true;
                return;
            }
            Move(*it);
        }
    }

    void Move(std::size_t i)
    {
        // The source this move waits for may still be on its way to another file
        // system; it is freed once the pass has finished that move.
        if (m_waitsFor[i] != kNone && m_pass.hasPending())
            m_pass.flush();
        m_done[i] = true;
        m_pass.move(i, m_moves[i].source, m_moves[i].destination);
    }

    // One step of a ring, waited for.
    MoveResult Step(const CString& from, const CString& to)
    {
        m_stepTag = m_moves.size() + m_steps++;
        m_stepResult.reset();
        m_pass.move(m_stepTag, from, to);
        if (!m_stepResult)
            m_pass.flush();
        return m_stepResult.value_or(MoveResult::Other);
    }

    // Moves from to a new name beside it that nothing else has. The name says which
    // file it is and that it is on its way, so that a person finds a file that a pass
    // ended midway (a killed process) leaves there.
    MoveResult Park(const CString& from, CString& temporary)
    {
        static std::atomic<unsigned> counter{0};
        const std::size_t separator = cp932::reverseFind(from, '\\');
        const std::size_t nameStart = separator == cp932::npos ? 0 : separator + 1;
        const std::string_view name = std::string_view(from).substr(nameStart);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = from.substr(0, nameStart) + platform::temporaryName(name, platform::kSwapTemporary, counter++);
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
    // back, the newest first, and the first member returns to its own name; a file
    // whose own name is taken meanwhile stays where it is, which loses nothing.
    void RunRing(const std::vector<std::size_t>& ring)
    {
        for (const std::size_t member : ring)
            m_done[member] = true;
        const PlannedMove& first = m_moves[ring[0]];
        CString temporary;
        const MoveResult parked = Park(first.source, temporary);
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
            const bool back = Step(move.destination, move.source) == MoveResult::Moved;
            m_observer.moveFinished(ring[*m], back ? why : MoveResult::Moved);
        }
        const bool back = Step(temporary, first.source) == MoveResult::Moved;
        m_observer.moveFinished(ring[0], why);
        if (!back)
            m_observer.leftUnderTemporary(ring[0], temporary);
    }

    std::span<const PlannedMove> m_moves;
    RenameObserver& m_observer;
    std::vector<std::size_t> m_waitsFor;
    std::vector<bool> m_done;
    std::vector<bool> m_deferred;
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
