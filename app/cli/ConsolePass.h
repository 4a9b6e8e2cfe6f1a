#pragma once

// A pass, undo or recovery run from the command line: every outcome kept by the row
// (or record entry) it is about, the files left under other names said on stderr,
// the progress shown on stderr when stderr is a terminal and the run has taken half
// a second, and Ctrl+C ending the run after the file in hand.

#include "engine/RenameSession.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// What became of one move.
struct MoveOutcome {
    platform::MoveResult result = platform::MoveResult::Moved;
    bool takenByEarlierRow = false;
};

class ConsolePass final : public SessionObserver {
public:
    // rows: how many rows the outcomes are kept for. Without rows (an undo, a
    // recovery), each failure is said on stderr as it comes.
    explicit ConsolePass(std::size_t rows = 0);
    ~ConsolePass() override;
    ConsolePass(const ConsolePass&) = delete;
    ConsolePass& operator=(const ConsolePass&) = delete;

    // The outcome of the move of each row; none for a row the run did not reach.
    const std::vector<std::optional<MoveOutcome>>& Outcomes() const { return m_outcomes; }
    std::size_t Failed() const { return m_failed; }

    void starting(std::size_t moves) override;
    void ended() override;
    void moved(std::size_t index, const PlannedMove& move) override;
    void moveFailed(std::size_t index, const PlannedMove& move, platform::MoveResult result,
                    bool takenByEarlierRow) override;
    void leftUnderTemporary(const PlannedMove& move, const CString& temporary) override;
    void newVersionKeptAs(const PlannedMove& move, const CString& path) override;
    bool stopRequested() override;
    void notThePassFile(const CString& path) override;
    void rawNameNotRestored(const CString& path) override;

private:
    void FileDone();

    std::vector<std::optional<MoveOutcome>> m_outcomes;
    std::size_t m_failed = 0;
    std::size_t m_moves = 0;
    std::size_t m_done = 0;
    bool m_showProgress = false;
    bool m_progressShown = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown;
};

// The path on disk of an internal path, for a message.
std::string OnDisk(const CString& path);

// Says on stderr what became of a run on the journal: why it could not begin, why
// its journal stopped it, that Ctrl+C stopped it, and how many files are done
// (done: "renamed", "renamed back"). False when the run could not begin.
bool SayRunOutcome(const PassOutcome& outcome, const char* done);
