// fylora-rename: the batch rename of the window, run from a shell on the same
// session. By default it only plans: every row with its old name, its new name and
// what would happen to it. See fylora-rename(1).

#include "CommandLine.h"
#include "ConsolePass.h"
#include "JournalCommands.h"
#include "RowLines.h"
#include "RowWords.h"

#include "engine/RenamePlan.h"
#include "engine/RenameSession.h"
#include "engine/RuleSet.h"

#include "platform/fileaccess.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The commands on the journal return the same 0 and 1 as plain numbers, so these values and those
// must change together, along with the help text.
constexpr int kAllDone = 0;
constexpr int kSomeFail = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "Usage: fylora-rename [OPTION]... FOLDER\n"
    "Plans the batch rename of the files below FOLDER under the window's rules and prints\n"
    "every file's old name, new name and what happens to it; nothing is renamed unless\n"
    "--apply is given.\n"
    "\n"
    "  --apply             rename the files\n"
    "  --format=FORMAT     text (the default), tsv or json\n"
    "  --csv=FILE          write the name.csv lines of the rows to FILE\n"
    "  --rules=FILE        read the rules from a rule-set file the window saved\n"
    "  --KEY=VALUE         set one rule, named as in a rule-set file (--digits=3,\n"
    "                      --prefix-mode=subfolder, --order=...); a switch alone is yes\n"
    "  --undo              take back the last pass\n"
    "  --history           list the kept passes, newest first\n"
    "  --recover[=finish|back]\n"
    "                      tell what a pass that did not end left, or settle it\n"
    "  -h, --help          show this help\n"
    "\n"
    "Exit status: 0 when every row is done (or would be), 1 when some row fails (or\n"
    "would), 2 for bad usage.\n";

// Each text is the end of a sentence that RulesOf() begins with "the rule-set file '...'", so a
// new one has to start with a verb.
const char* ProblemText(RuleSetProblem problem)
{
    switch (problem) {
    case RuleSetProblem::NotARuleSet:
        return "is not a rule-set file";
    case RuleSetProblem::NewerVersion:
        return "is a rule-set file of a newer version";
    case RuleSetProblem::NotAnEntry:
        return "holds a line that is no key=value";
    case RuleSetProblem::UnknownKey:
        return "has an unknown key";
    case RuleSetProblem::RepeatedKey:
        return "repeats a key";
    case RuleSetProblem::BadValue:
        return "has a value its key does not take";
    case RuleSetProblem::None:
        break;
    }
    return "";
}

// The rules the command line gives: the window's start rules, those of --rules, the
// rule options in their order, and the folder. Each problem is one line.
std::optional<RuleSet> RulesOf(const CliRequest& request, std::vector<std::string>& problems)
{
    // Later sources override earlier ones: the file replaces the whole set, then the options
    // change single rules, then the folder is set. So --digits=3 beats the file's digits even when
    // it stands before --rules. Without a folder argument the rules keep the target folder they
    // already have.
    RuleSet rules = StartRuleSet();
    if (!request.rulesFile.empty()) {
        std::ifstream file(request.rulesFile, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // A file that could not be opened leaves its stream failed. An empty file marks only the
        // text stream as failed, so it goes on to ReadRuleSet() to be judged there.
        if (!file) {
            problems.push_back("cannot read the rule-set file '" + request.rulesFile + "'");
        } else if (RuleSetReading reading = ReadRuleSet(text.str()); reading.problem != RuleSetProblem::None) {
            std::string line = "the rule-set file '" + request.rulesFile + "' " + ProblemText(reading.problem) +
                               " (line " + std::to_string(reading.line);
            if (!reading.key.empty())
                line += ", key '" + reading.key + "'";
            problems.push_back(line + ")");
        } else {
            rules = std::move(reading.rules);
        }
    }
    for (const auto& [key, value] : request.rules) {
        if (ApplyRuleSetEntry(rules, key, value) != RuleSetProblem::None)
            problems.push_back("option '--" + key + "' does not take '" + value + "'");
    }
    if (!request.folder.empty()) {
        std::error_code ignored;
        // The path is made absolute and cleaned as text, without following links: in /home/ann,
        // "x/../photos/" becomes "/home/ann/photos/". The ending "/" is then cut, except from "/"
        // itself, which would become empty.
        const std::string absolute = std::filesystem::absolute(request.folder, ignored).lexically_normal().string();
        const std::string folder = absolute.size() > 1 && absolute.ends_with('/') ? absolute.substr(0, absolute.size() - 1)
                                                                                  : absolute;
        if (const auto internal = platform::internalPath(folder))
            rules.settings.targetDir = *internal;
        else
            problems.push_back("the folder '" + request.folder + "' has a name Shift-JIS cannot hold");
    }
    // PlanOrApply() takes the internal path of this file without testing it, and relies on this
    // check.
    if (!request.csvFile.empty() && !platform::internalPath(request.csvFile))
        problems.push_back("the file '" + request.csvFile + "' has a name Shift-JIS cannot hold");
    if (rules.settings.targetDir.empty()) {
        problems.push_back("no folder given");
    } else if (const auto native = platform::nativePath(rules.settings.targetDir);
               !native || !std::filesystem::is_directory(*native)) {
        problems.push_back("'" + OnDisk(rules.settings.targetDir) + "' is not a folder");
    }
    // The list already holds the problems of the command line when main() passes it in, so rules
    // come back only when the whole request is free of problems.
    if (!problems.empty())
        return std::nullopt;
    return rules;
}

// What each row is heading for as the marks say, or what became of it in the pass.
std::string_view RowStatus(const RenameSession& session, std::size_t row, const std::vector<CutText>& cuts,
                           bool repaired, const ConsolePass* pass, bool& fails)
{
    const RowMark mark = session.Mark(row);
    // A row the plan already marks as failing keeps the plan's reason, with or without a pass, so
    // its outcome is not looked at.
    fails = WillFail(mark);
    if (fails)
        return MarkWord(mark, cuts[row]);
    if (!pass)
        return repaired ? kRepairsWord : MarkWord(mark, cuts[row]);
    // Indexing by row holds because PlanOrApply() makes the pass with as many slots as the session
    // has rows.
    const std::optional<MoveOutcome>& outcome = pass->Outcomes()[row];
    if (!outcome) {
        // A row the plan leaves alone, or one a stopped pass did not reach.
        fails = mark != RowMark::Unchanged || repaired;
        // After an interrupted pass a row marked Renames without an outcome is "not-reached" and
        // fails; an unchanged row that needed no repair is "unchanged" and does not.
        return fails ? kNotReachedWord : MarkWord(mark, cuts[row]);
    }
    fails = outcome->result != platform::MoveResult::Moved;
    return MoveFailureWord(outcome->result, outcome->takenByEarlierRow);
}

int PlanOrApply(const CliRequest& request, const RuleSet& rules)
{
    const ConvertSettings& settings = rules.settings;
    RenameSession session;
    const RefillOutcome refill = session.Refill(settings);
    if (refill.targetUnreadable) {
        std::fprintf(stderr, "fylora-rename: cannot read the folder %s\n", OnDisk(settings.targetDir).c_str());
        return kSomeFail;
    }
    if (refill.leftOut > 0)
        std::fprintf(stderr, "fylora-rename: %u names that cannot be handled were left out\n", refill.leftOut);
    if (refill.unreadable > 0)
        std::fprintf(stderr, "fylora-rename: the contents of %u folders that cannot be read were left out\n",
                     refill.unreadable);
    // Sorting comes before Convert(), so that the rows are converted in date order and the row
    // numbers of the cuts fit the final order.
    if (settings.orderByDate)
        session.SortByDate(settings.targetDir);

    std::optional<NameCsvExport> csv;
    if (!request.csvFile.empty()) {
        csv.emplace(*platform::internalPath(request.csvFile));
    }
    // An export that did not open gives Convert() an empty function in place of a writer; the
    // conversion still runs, and Finish() is asked for the error below.
    const ConvertListOutcome& converted =
        session.Convert(settings, rules.order, csv && csv->Opened() ? csv->Writer() : std::function<void(std::string_view)>());
    if (csv) {
        // Comes before the pass, so a CSV file that cannot be written ends the command with no
        // file renamed.
        if (const int error = csv->Finish(); error != 0) {
            std::fprintf(stderr, "fylora-rename: cannot write %s: %s\n", request.csvFile.c_str(), std::strerror(error));
            return kSomeFail;
        }
    }
    // Spreads the short list of cut rows into one entry per row, so that RowStatus() can look up
    // by row number: with 5 rows and a cut at row 3, cuts[3] holds it and the other four stay
    // None.
    std::vector<CutText> cuts(session.Rows().size(), CutText::None);
    for (const CutRow& cut : converted.cutRows)
        cuts[cut.row] = cut.cut;
    // The marks must be set before NamesOnDisk(), which asks them which rows change, and before
    // the search for IntoNewFolder.
    session.Mark(settings);

    // The names as they are on disk now, before the pass moves any file.
    const RenamePlaces places = PlacesFor(settings);
    const std::vector<RowNames> names = NamesOnDisk(session, places);

    std::optional<ConsolePass> pass;
    if (request.action == CliAction::Apply) {
        // The output folder that the window offers to create is created (one level).
        const bool intoNewFolder = std::any_of(session.Marks().begin(), session.Marks().end(),
                                               [](RowMark mark) { return mark == RowMark::IntoNewFolder; });
        if (intoNewFolder && !platform::makeDirectory(settings.outDir)) {
            std::fprintf(stderr, "fylora-rename: cannot create the output folder %s\n", OnDisk(settings.outDir).c_str());
            return kSomeFail;
        }
        pass.emplace(session.Rows().size());
        // False means the pass never began, so there are no outcomes to list. An interrupted pass
        // goes on to the report, where the rows it missed show up.
        if (!SayRunOutcome(session.RunPass(settings, *pass), "renamed"))
            return kSomeFail;
    }

    RowLines lines(request.format, stdout);
    bool anyFails = false;
    for (std::size_t row = 0; row < names.size(); ++row) {
        bool fails = false;
        const std::string_view status = RowStatus(session, row, cuts, names[row].repaired, pass ? &*pass : nullptr, fails);
        lines.Row(names[row], status, fails);
        anyFails = anyFails || fails;
    }
    lines.Finish();
    return anyFails ? kSomeFail : kAllDone;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = ReadCommandLine(std::span<const char* const>(argv + 1, std::size_t(argc - 1)));
    const CliRequest& request = line.request;
    std::vector<std::string> problems = line.problems;
    // Help is shown only for a clean line: "--help --nonsense" reports the unknown option and ends
    // with 2.
    if (request.help && problems.empty()) {
        std::fputs(kUsage, stdout);
        return kAllDone;
    }
    const bool onJournal = request.action == CliAction::Undo || request.action == CliAction::History ||
                           request.action == CliAction::Recover;
    // --format is not refused here, since the history uses it.
    if (onJournal && (!request.folder.empty() || !request.rules.empty() || !request.rulesFile.empty() ||
                      !request.csvFile.empty()))
        problems.push_back("--undo, --history and --recover take no folder, rules or --csv");
    // Stays empty for the journal commands. The use of *rules at the end is sound because those
    // have returned by then, and for Plan and Apply an empty problem list means RulesOf() gave a
    // value.
    std::optional<RuleSet> rules;
    if (!onJournal)
        rules = RulesOf(request, problems);
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "fylora-rename: %s\n", problem.c_str());
        std::fputs("Try 'fylora-rename --help' for more information.\n", stderr);
        return kBadUsage;
    }
    switch (request.action) {
    case CliAction::Undo:
        return UndoLastPass();
    case CliAction::History:
        return ListHistory(request.format);
    case CliAction::Recover:
        return RecoverPass(request.recover);
    case CliAction::Plan:
    case CliAction::Apply:
        break;
    }
    return PlanOrApply(request, *rules);
}
