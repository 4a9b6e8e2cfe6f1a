/*
 * Carries out the commands that work on the journal instead of a folder's rows. The undo and the
 * recovery each make a fresh RenameSession, run it under a ConsolePass without rows, so that
 * failures are said as they come, and let Summary() turn the result into the exit status. The
 * history only reads and prints. Reports go to stdout, messages about a run to stderr.
 */
#include "JournalCommands.h"

#include "ConsolePass.h"
#include "JsonText.h"

#include "engine/PassHistory.h"
#include "engine/PassRecovery.h"
#include "engine/RenameSession.h"

#include <cstdio>
#include <ctime>

namespace {

// The outcome of a run on the journal, said on stderr; 0 when every file was done.
int Summary(const PassOutcome& outcome, const ConsolePass& console, const char* done)
{
    if (!SayRunOutcome(outcome, done))
        return 1;
    // A run that began still gives 1 when a move failed, when it was interrupted or when its
    // journal could not be continued.
    return console.Failed() > 0 || outcome.run.stopped || outcome.run.recordError ? 1 : 0;
}

std::string LocalTime(std::int64_t seconds)
{
    const std::time_t time = std::time_t(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    // The format needs 19 characters and the ending zero for a year of four digits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

int UndoLastPass()
{
    RenameSession session;
    // Has to come before CanUndo(): the session is new and has run no pass of its own.
    session.TakeUpLastPass();
    if (!session.CanUndo()) {
        std::fprintf(stderr, "fylora-rename: there is no pass to undo\n");
        return 1;
    }
    ConsolePass console;
    const PassOutcome outcome = session.Undo(console);
    return Summary(outcome, console, "renamed back");
}

int ListHistory(CliFormat format)
{
    const std::vector<PassSummary> passes = PassHistory(JournalFolder());
    if (format == CliFormat::Json)
        std::fputs("[", stdout);
    bool first = true;
    for (const PassSummary& pass : passes) {
        const std::string when = LocalTime(pass.time);
        const std::string folder = OnDisk(pass.targetDir);
        if (format == CliFormat::Json) {
            // The comma goes before each entry but the first, so the last one needs no special
            // case.
            std::printf("%s\n{\"time\":%lld,\"folder\":", first ? "" : ",", static_cast<long long>(pass.time));
            PutJsonString(stdout, folder);
            std::printf(",\"files\":%zu,\"taken_back\":%s}", pass.files, pass.takenBack ? "true" : "false");
        } else if (format == CliFormat::Tsv) {
            std::printf("%s\t%zu\t%s\t%s\n", when.c_str(), pass.files, pass.takenBack ? "taken-back" : "-",
                        folder.c_str());
        } else {
            std::printf("%s  %zu files%s  %s\n", when.c_str(), pass.files, pass.takenBack ? " (taken back)" : "",
                        folder.c_str());
        }
        first = false;
    }
    // With no passes "[" and "]" meet as "[]"; otherwise the bracket gets a line of its own.
    if (format == CliFormat::Json)
        std::fputs(first ? "]\n" : "\n]\n", stdout);
    return 0;
}

int RecoverPass(RecoverChoice choice)
{
    const auto pass = UnfinishedPass::Find(JournalFolder());
    if (!pass) {
        std::printf("no pass was left unfinished\n");
        return 0;
    }
    using Where = UnfinishedPass::Where;
    std::printf("a pass in %s did not end:\n", OnDisk(pass->Contents().targetDir).c_str());
    // A file found at both places counts as being at its new name, so it appears in one line of
    // the list alone.
    std::printf("  at their new names: %zu\n", pass->Count(Where::Destination) + pass->Count(Where::Both));
    std::printf("  at their old names: %zu\n", pass->Count(Where::Source));
    std::printf("  under temporary names: %zu\n", pass->Count(Where::Temporary));
    if (pass->Leftovers())
        std::printf("  second copies left: %zu\n", pass->Leftovers());
    if (pass->Count(Where::Nowhere))
        std::printf("  not found: %zu\n", pass->Count(Where::Nowhere));
    // Without a choice the command ends here, before a session exists, so asking for the state
    // moves no file.
    if (choice == RecoverChoice::Report) {
        std::printf("--recover=finish gives every file its new name, --recover=back its old one\n");
        return 0;
    }
    // Report has returned above, so what is not TakeBack is Finish.
    const bool takeBack = choice == RecoverChoice::TakeBack;
    RenameSession session;
    ConsolePass console;
    const PassOutcome outcome = session.Recover(*pass, takeBack, console, [](const CString& kept) {
        std::fprintf(stderr, "fylora-rename: a copy of the pass was kept: %s\n", OnDisk(kept).c_str());
    });
    return Summary(outcome, console, takeBack ? "renamed back" : "renamed");
}
