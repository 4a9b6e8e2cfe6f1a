/*
 * Follows a run from its SessionObserver calls and reports it on the terminal. The SIGINT handler
 * just sets a global flag that stopRequested() hands to the run; the constructor installs the
 * handler and the destructor puts the earlier one back, so the object has to live around the whole
 * run. moved() and moveFailed() fill the outcome slots and both go through FileDone(), which draws
 * the progress line that ended() closes. SayRunOutcome() words the final result once the run is
 * over.
 */
#include "ConsolePass.h"

#include "RowWords.h"

#include "platform/filesystem.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Written inside a signal handler, where volatile sig_atomic_t is a type that may be stored to.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void NoteInterrupt(int)
{
    g_interrupted = 1;
}

// The progress appears once a run has taken this long, and is redrawn at most this
// often, so that a pass of a million files does not spend its time on the terminal.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// One slot for the whole process, so one ConsolePass at a time: a second would save the first
// one's handler here and lose the original.
struct sigaction g_previousInterrupt;

} // namespace

std::string OnDisk(const CString& path)
{
    // A path with no form on disk is shown in its internal bytes, so that the message still names
    // something.
    return platform::nativePath(path).value_or(std::string(path));
}

ConsolePass::ConsolePass(std::size_t rows)
    : m_outcomes(rows)
    , m_showProgress(isatty(STDERR_FILENO) == 1)
{
    // Ctrl+C ends the run after the file in hand rather than the process in the
    // middle of a move; the calls it interrupts are restarted.
    g_interrupted = 0;
    struct sigaction interrupt = {};
    interrupt.sa_handler = NoteInterrupt;
    interrupt.sa_flags = SA_RESTART;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &g_previousInterrupt);
}

ConsolePass::~ConsolePass()
{
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
}

void ConsolePass::starting(std::size_t moves)
{
    m_moves = moves;
    m_start = std::chrono::steady_clock::now();
}

void ConsolePass::ended()
{
    // The report goes on a line of its own below the progress.
    if (m_progressShown)
        std::fputc('\n', stderr);
    m_progressShown = false;
}

void ConsolePass::moved(std::size_t, const PlannedMove& move)
{
    if (move.row < m_outcomes.size())
        m_outcomes[move.row] = MoveOutcome{};
    FileDone();
}

void ConsolePass::moveFailed(std::size_t, const PlannedMove& move, platform::MoveResult result, bool takenByEarlierRow)
{
    // No slots means no later report by row, so the failure is said at once; otherwise it waits in
    // its row's slot.
    if (m_outcomes.empty())
        std::fprintf(stderr, "fylora-rename: %s stays where it is: %s\n", OnDisk(move.source).c_str(),
                     std::string(MoveFailureWord(result, takenByEarlierRow)).c_str());
    else if (move.row < m_outcomes.size())
        m_outcomes[move.row] = MoveOutcome{result, takenByEarlierRow};
    ++m_failed;
    FileDone();
}

void ConsolePass::leftUnderTemporary(const PlannedMove& move, const CString& temporary)
{
    std::fprintf(stderr, "fylora-rename: %s was left under the temporary name %s\n", OnDisk(move.source).c_str(),
                 OnDisk(temporary).c_str());
}

void ConsolePass::newVersionKeptAs(const PlannedMove& move, const CString& path)
{
    std::fprintf(stderr, "fylora-rename: a new version of %s saved during the move was kept as %s\n",
                 OnDisk(move.source).c_str(), OnDisk(path).c_str());
}

bool ConsolePass::stopRequested()
{
    return g_interrupted != 0;
}

void ConsolePass::notThePassFile(const CString& path)
{
    std::fprintf(stderr, "fylora-rename: %s was replaced or changed after the pass, left as it is\n",
                 OnDisk(path).c_str());
}

void ConsolePass::rawNameNotRestored(const CString& path)
{
    std::fprintf(stderr, "fylora-rename: %s is back, but its name could not get its Shift-JIS bytes back\n",
                 OnDisk(path).c_str());
}

void ConsolePass::FileDone()
{
    ++m_done;
    if (!m_showProgress)
        return;
    const auto now = std::chrono::steady_clock::now();
    // A run of 300 ms draws nothing. Once the line is shown, a file 40 ms after the last redraw is
    // skipped, unless it is the last one, so that the final count appears.
    if (now - m_start < kProgressDelay || (m_progressShown && now - m_lastShown < kProgressInterval && m_done < m_moves))
        return;
    m_lastShown = now;
    m_progressShown = true;
    // "\r" redraws the line in place; the count only grows, so the new text covers the old.
    std::fprintf(stderr, "\r%zu of %zu files", m_done, m_moves);
    std::fflush(stderr);
}

bool SayRunOutcome(const PassOutcome& outcome, const char* done)
{
    const JournaledRunResult& run = outcome.run;
    if (run.beginError) {
        std::fprintf(stderr, "fylora-rename: the journal cannot be written, nothing was renamed: %s (%s)\n",
                     std::strerror(run.beginError), JournalFolder().c_str());
        return false;
    }
    // The run did begin here, so the count of files done is still said and the answer stays true.
    if (run.recordError)
        std::fprintf(stderr, "fylora-rename: the journal could not be written any more, stopped: %s\n",
                     std::strerror(run.recordError));
    if (run.stopped)
        std::fprintf(stderr, "fylora-rename: interrupted after %d files\n", outcome.done);
    std::fprintf(stderr, "fylora-rename: %d files %s\n", outcome.done, done);
    return true;
}
