// Rule-set files, over any text an editor, a cut copy or another program's file
// might leave.
//
// Input: the file's bytes, read whole; the same bytes are also given as the value of
// every key, as a long option of the command-line tool would give them.
//
// Checked: a file is taken whole or not at all: with a problem it gives the start
// rules and names a line of the file, without one it names none; rules that were
// read are written so that they read back as the same rules, and writing those again
// gives the same bytes. A value that is refused leaves the rules as they were; one
// that is taken writes and reads back unchanged.

#include "FuzzCheck.h"

#include "engine/RuleSet.h"

#include <algorithm>
#include <string>

namespace {

// The rules written, and that text read and written once more: the same bytes, read
// without a problem.
void CheckWrittenRulesReadBack(const RuleSet& rules)
{
    const std::string written = WriteRuleSet(rules);
    const RuleSetReading again = ReadRuleSet(written);
    FUZZ_CHECK(again.problem == RuleSetProblem::None);
    FUZZ_CHECK(WriteRuleSet(again.rules) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = InputText(data, size);
    const std::string start = WriteRuleSet(StartRuleSet());

    const RuleSetReading reading = ReadRuleSet(text);
    if (reading.problem == RuleSetProblem::None) {
        FUZZ_CHECK(reading.line == 0 && reading.key.empty());
        CheckWrittenRulesReadBack(reading.rules);
    } else {
        const std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(reading.line >= 1 && reading.line <= lines);
        FUZZ_CHECK(WriteRuleSet(reading.rules) == start);
    }

    for (const RuleSetKey& key : RuleSetKeys()) {
        RuleSet rules = StartRuleSet();
        const RuleSetProblem problem = ApplyRuleSetEntry(rules, key.name, text);
        FUZZ_CHECK(problem == RuleSetProblem::None || problem == RuleSetProblem::BadValue);
        if (problem == RuleSetProblem::BadValue)
            FUZZ_CHECK(WriteRuleSet(rules) == start);
        else
            CheckWrittenRulesReadBack(rules);
    }
    return 0;
}
