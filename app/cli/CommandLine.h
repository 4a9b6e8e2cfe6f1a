#pragma once

// The command line of fylora-rename: the tool's own options, the rules as long
// options named by the rule-set keys, and the target folder. Reading it touches
// nothing; every option or value it cannot take becomes one problem line naming it.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class CliAction { Plan, Apply, Undo, History, Recover };
enum class CliFormat { Text, Tsv, Json };
enum class RecoverChoice { Report, Finish, TakeBack };

struct CliRequest {
    CliAction action = CliAction::Plan;
    CliFormat format = CliFormat::Text;
    RecoverChoice recover = RecoverChoice::Report;
    bool help = false;
    std::string folder;    // the target folder as given; empty when none is
    std::string rulesFile; // --rules
    std::string csvFile;   // --csv
    // The rule options in the order given, each as a rule-set key and its value.
    std::vector<std::pair<std::string, std::string>> rules;
};

struct CommandLine {
    CliRequest request;
    std::vector<std::string> problems; // one line each, without the program's name
};

// Reads the arguments after the program's name.
CommandLine ReadCommandLine(std::span<const char* const> args);
