#pragma once

// The session's runs as the move pass reports them: each outcome handed on to the
// front end's observer together with its move, and what the session notes of it for
// the undo of a pass and for what an undo leaves to do.

#include "engine/JournaledRun.h"
#include "engine/RenameSession.h"
#include "engine/UndoRecord.h"

#include "platform/fileidentity.h"
#include "platform/filesystem.h"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace runs {

// Passes a run's outcomes on to the front end's observer with the moves they are
// about.
class Forwarding : public RenameObserver {
public:
    Forwarding(std::span<const PlannedMove> moves, SessionObserver& observer)
        : m_moves(moves)
        , m_observer(observer)
    {
    }

    int done() const { return m_done; }

    // Runs the moves under their journal in folder, the front end hearing when they
    // begin and end.
    PassOutcome Run(const std::string& folder, PassKind kind, const CString& targetDir,
                    const std::vector<bool>& rawSources)
    {
        m_observer.starting(m_moves.size());
        PassOutcome outcome;
        outcome.run = RunJournaledPlan(folder, kind, targetDir, m_moves, rawSources, *this);
        m_observer.ended();
        outcome.done = m_done;
        return outcome;
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        if (result == platform::MoveResult::Moved) {
            ++m_done;
            Moved(index);
            m_observer.moved(index, m_moves[index]);
            return;
        }
        m_observer.moveFailed(index, m_moves[index], result, TakenByEarlierMove(index, result));
    }
    void leftUnderTemporary(std::size_t index, const CString& temporary) override
    {
        LeftUnderTemporary(index, temporary);
        m_observer.leftUnderTemporary(m_moves[index], temporary);
    }
    void newVersionKeptAs(std::size_t index, const CString& path) override
    {
        m_observer.newVersionKeptAs(m_moves[index], path);
    }
    void bytesCopied(std::uint64_t total) override { m_observer.bytesCopied(total); }
    bool stopRequested() override { return m_observer.stopRequested(); }

protected:
    virtual void Moved(std::size_t) {}
    virtual void LeftUnderTemporary(std::size_t, const CString&) {}
    virtual bool TakenByEarlierMove(std::size_t, platform::MoveResult) { return false; }

    std::span<const PlannedMove> m_moves;
    SessionObserver& m_observer;
    int m_done = 0;
};

// A rename pass: notes every file that moved or had its raw name written anew, for
// the undo, and tells a failure whose destination an earlier row took.
class PassNotes final : public Forwarding {
public:
    PassNotes(std::span<const PlannedMove> plan, SessionObserver& observer, UndoRecord& undo,
              const std::vector<bool>& rawSources)
        : Forwarding(plan, observer)
        , m_undo(undo)
        , m_moved(plan.size(), false)
        , m_rawSources(rawSources)
    {
    }

    void fingerprintTaken(std::size_t index, std::uint64_t fingerprint) override { m_taken = {index, fingerprint}; }

private:
    void Moved(std::size_t index) override
    {
        m_moved[index] = true;
        Note(index, m_moves[index].destination);
    }
    void LeftUnderTemporary(std::size_t index, const CString& temporary) override { Note(index, temporary); }

    // Of several rows that get one name, the first moves and the others find it
    // taken. The destinations are gathered only once a pass meets a name that is taken.
    bool TakenByEarlierMove(std::size_t index, platform::MoveResult result) override
    {
        if (result != platform::MoveResult::DestinationExists)
            return false;
        if (m_firstByDestination.empty()) {
            for (std::size_t i = 0; i < m_moves.size(); ++i)
                m_firstByDestination.emplace(m_moves[i].destination, i);
        }
        const std::size_t first = m_firstByDestination.at(m_moves[index].destination);
        return first < index && m_moved[first];
    }

    // Notes the file of the move at index, now at path, as it is there.
    void Note(std::size_t index, const CString& path)
    {
        // The journal has just taken this file's fingerprint where it now is.
        const std::uint64_t fingerprint = m_taken && m_taken->first == index
                                              ? m_taken->second
                                              : platform::fileFingerprint(path, m_paths).value_or(0);
        m_taken.reset();
        m_undo.Add(m_moves[index].source, path, fingerprint, m_rawSources[index]);
    }

    UndoRecord& m_undo;
    std::vector<bool> m_moved;
    std::unordered_map<std::string_view, std::size_t> m_firstByDestination;
    const std::vector<bool>& m_rawSources;
    // The pass moves files, not folders, so the folders this looks up stay as they are.
    platform::PathResolver m_paths;
    // The fingerprint the journal took of the file of the move it names.
    std::optional<std::pair<std::size_t, std::uint64_t>> m_taken;
};

// An undo: keeps which moves it reached and which went back, for the raw names that
// follow and for what a stopped undo leaves to do.
class UndoNotes final : public Forwarding {
public:
    UndoNotes(std::span<const PlannedMove> moves, SessionObserver& observer)
        : Forwarding(moves, observer)
        , m_reached(moves.size(), false)
        , m_movedBack(moves.size(), false)
    {
    }

    void moveFinished(std::size_t index, platform::MoveResult result) override
    {
        m_reached[index] = true;
        Forwarding::moveFinished(index, result);
    }

    // Once the moves have run: every old name that was raw gets its bytes back, if
    // its file went back to it (or never moved). A file whose name stays in UTF-8 is
    // heard and does not count as undone. A stopped undo leaves the names that did
    // not move for later.
    void RestoreRawNames(const std::vector<std::pair<std::uint32_t, CString>>& rawNames, bool stopped)
    {
        std::unordered_map<std::uint32_t, std::size_t> moveOf;
        for (std::size_t i = 0; i < m_moves.size() && !rawNames.empty(); ++i)
            moveOf.emplace(m_moves[i].row, i);
        for (const auto& [entry, path] : rawNames) {
            const auto move = moveOf.find(entry);
            const bool renamedInPlace = move == moveOf.end();
            if (renamedInPlace && stopped) {
                m_unreachedRenamesInPlace.push_back(entry);
                continue;
            }
            // A file that did not go back has been heard of already.
            if (!renamedInPlace && !m_movedBack[move->second])
                continue;
            if (platform::writeNameAsRaw(path) == platform::MoveResult::Moved) {
                if (renamedInPlace)
                    ++m_done;
                continue;
            }
            m_observer.rawNameNotRestored(path);
            // Back under its old name, but not in the bytes it had.
            if (!renamedInPlace)
                --m_done;
        }
    }

    // The entries not reached, for the record to keep.
    std::vector<std::uint32_t> Unreached() const
    {
        std::vector<std::uint32_t> entries = m_unreachedRenamesInPlace;
        for (std::size_t i = 0; i < m_moves.size(); ++i) {
            if (!m_reached[i])
                entries.push_back(m_moves[i].row);
        }
        return entries;
    }

private:
    void Moved(std::size_t index) override { m_movedBack[index] = true; }

    std::vector<bool> m_reached;
    std::vector<bool> m_movedBack;
    std::vector<std::uint32_t> m_unreachedRenamesInPlace;
};

} // namespace runs
