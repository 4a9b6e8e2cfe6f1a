#pragma once

// A rule set: every rule the conversion follows, as a small text file that the window
// saves and loads and the command-line tool reads. Its keys are the tool's long
// options, so "--digits=3" and a line "digits=3" are one and the same rule. The file
// format, every key and its values are described in docs/RULESETS.md.

#include "engine/ConvertSettings.h"
#include "engine/ElementOrder.h"
#include "platform/types.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct RuleSet {
    ConvertSettings settings;
    ElementOrder order;
};

// The rules the window opens with, which a key missing from a file keeps.
RuleSet StartRuleSet();

// The first line of every rule-set file this program writes.
inline constexpr std::string_view kRuleSetFirstLine = "fylora-rules 1";

// A rule set takes some 600 bytes; a longer file than this, comments and all, is
// another kind of file, which a reader need not read to the end.
inline constexpr std::size_t kMaxRuleSetBytes = 64 * 1024;

struct RuleSetKey {
    std::string_view name;
    // A switch takes "yes" or "no"; on the command line its bare option means "yes".
    bool isSwitch;
};

// Every key, in the order a file lists them.
std::span<const RuleSetKey> RuleSetKeys();

enum class RuleSetProblem {
    None,
    NotARuleSet,    // the first line is not that of a rule-set file, or the file is too long
    NewerVersion,   // a rule-set file of a later version than this program reads
    NotAnEntry,     // a line that is no "key=value", comment or empty line
    UnknownKey,
    RepeatedKey,
    BadValue,       // a value the key does not take
};

struct RuleSetReading {
    RuleSet rules;  // StartRuleSet() and the file's entries; only when problem is None
    RuleSetProblem problem = RuleSetProblem::None;
    std::size_t line = 0; // 1 for the first line; 0 when there is no problem
    std::string key;      // the key of the line with the problem, when it has one
};

// Reads a whole file. A file with any problem gives no rules at all, so a damaged or
// foreign file changes nothing; the first problem is reported.
RuleSetReading ReadRuleSet(std::string_view text);

// The file of rules: its first line, then every key in the order of RuleSetKeys(),
// each line ending in "\n". ReadRuleSet gives these rules back exactly, and writing
// them again gives the same bytes.
std::string WriteRuleSet(const RuleSet& rules);

// Sets one rule as a file line or a long option spells it. UnknownKey or BadValue,
// and rules unchanged, when the key or the value is not taken.
RuleSetProblem ApplyRuleSetEntry(RuleSet& rules, std::string_view key, std::string_view value);
