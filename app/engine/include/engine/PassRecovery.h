#pragma once

// A pass that did not end (the program was killed, the machine lost power), found
// again from its journal: where each of its files is now, the moves that finish it or
// take it back, and the second copies it left that can go once it is settled.

#include "engine/PassJournal.h"
#include "engine/RenamePlan.h"

#include "platform/filesystem.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class UnfinishedPass {
public:
    enum class Where : std::uint8_t {
        Source,      // at its old place
        Destination, // at its new place
        Both,        // whole at its new place and at its old or temporary one: a copy to
                     // another disk named before its source went
        Temporary,   // under the temporary name of a ring step
        Nowhere,     // at neither (removed meanwhile, or set aside under a hidden name)
    };

    // The newest journal in folder that is not complete, read with the disk; none
    // when every pass ended.
    static std::optional<UnfinishedPass> Find(const std::string& folder);

    const JournalContents& Contents() const { return m_contents; }
    std::size_t Count(Where where) const;
    // How many second copies the pass left under names of its own (hidden set-aside
    // sources, unfinished copies).
    std::size_t Leftovers() const { return m_leftovers.size(); }

    // Before the moves that settle the pass: removes each second copy that holds the
    // same bytes as the file it copies (only their beginning, for an unfinished copy),
    // and of a file whole at both places the one that is not to stay. Answers the
    // copies it keeps: ones of unknown files, or changed since.
    std::vector<CString> DropSecondCopies(bool takingBack) const;

    // The moves that bring every file to its new place, or back to its old one; each
    // move's row is its index in the pass's plan.
    std::vector<PlannedMove> FinishingMoves() const;
    std::vector<PlannedMove> TakingBackMoves() const;

    // Once they have run (as a pass of the kind Recovery): the journal is marked
    // complete, and taken back as a whole when takenBack is true. A finished pass
    // first notes every file now at its new place that it had not noted, so that its
    // undo takes back the whole pass. Answers 0 or the errno value.
    int Settled(bool takenBack) const;

private:
    struct Leftover {
        CString path;
        std::uint32_t move;
        bool partial; // an unfinished copy: its bytes begin the file's
    };
    void Assess();
    void FindLeftovers();
    // Whether the move's file is at its new place: the very file (renamed within its
    // disk), or a copy on another disk, which is none of the files the pass began with.
    bool AtDestination(std::size_t move, platform::PathResolver& paths) const;
    // Whether path is a name that the move would have claimed for its file before
    // renaming it there and that the file has not reached: its destination, or a
    // temporary name beside its source.
    bool IsClaimOf(std::size_t move, const CString& path) const;
    // Where the file of the move is before it reaches its destination: its source, or
    // the temporary name it was parked under.
    const CString& From(std::size_t move) const;
    // Where the file of the move is now (of one whole at both places, From).
    const CString& PathNow(std::size_t move) const;

    std::string m_journal;
    JournalContents m_contents;
    std::vector<Where> m_where;
    std::vector<CString> m_temporary; // per move, the parked name where Temporary
    std::vector<Leftover> m_leftovers;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_planned; // the files the pass began with
};
