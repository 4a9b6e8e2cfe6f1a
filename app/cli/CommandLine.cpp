/*
 * Turns the argument array into a CliRequest and a list of problem lines. ReadCommandLine() walks
 * the arguments once from left to right through Arguments, whose position is shared with Value(),
 * so a value taken from the next argument is used up before the loop could read it as an option or
 * folder. A bad argument adds a problem and the walk goes on, so one run can report several. Names
 * that are none of the tool's own options are looked up among the rule-set keys and passed on as
 * text pairs; their values are not checked here.
 */
#include "CommandLine.h"

#include "engine/RuleSet.h"

#include <algorithm>
#include <optional>

namespace {

// Null for a name that is no rule-set key, which is how ReadCommandLine() tells a rule from an
// unknown option.
const RuleSetKey* RuleKey(std::string_view name)
{
    const auto keys = RuleSetKeys();
    const auto key = std::find_if(keys.begin(), keys.end(), [name](const RuleSetKey& k) { return k.name == name; });
    return key == keys.end() ? nullptr : &*key;
}

// The arguments one by one, an option's value given either after "=" or as the
// next argument.
class Arguments {
public:
    explicit Arguments(std::span<const char* const> args)
        : m_args(args)
    {
    }
    bool AtEnd() const { return m_next == m_args.size(); }
    // Has no check of its own for the end, so callers ask AtEnd() first.
    std::string_view Next() { return m_args[m_next++]; }
    // The value of the option name, which has inline when it came with "=".
    std::optional<std::string> Value(std::string_view name, const std::optional<std::string_view>& inline_,
                                     std::vector<std::string>& problems)
    {
        // An inline value wins even when it is empty: "--csv=" gives an empty string and leaves
        // the next argument alone.
        if (inline_)
            return std::string(*inline_);
        if (AtEnd()) {
            problems.push_back("option '--" + std::string(name) + "' needs a value");
            return std::nullopt;
        }
        // The next argument is taken as it stands, also when it begins with "-".
        return std::string(Next());
    }

private:
    std::span<const char* const> m_args;
    std::size_t m_next = 0;
};

bool SetAction(CliRequest& request, CliAction action, std::string_view option, std::vector<std::string>& problems)
{
    // Plan doubles as "no action chosen yet". The same action given twice passes; with "--apply
    // --undo" Apply stays and the second becomes a problem.
    if (request.action != CliAction::Plan && request.action != action) {
        problems.push_back("option '--" + std::string(option) + "' cannot go with another of --apply, --undo, "
                           "--history and --recover");
        return false;
    }
    request.action = action;
    return true;
}

} // namespace

CommandLine ReadCommandLine(std::span<const char* const> args)
{
    CommandLine line;
    CliRequest& request = line.request;
    std::vector<std::string>& problems = line.problems;
    Arguments arguments(args);
    bool optionsEnd = false;
    while (!arguments.AtEnd()) {
        const std::string_view arg = arguments.Next();
        // After "--" even an argument that begins with "-" is the folder; a lone "-" is one
        // anywhere.
        if (optionsEnd || !arg.starts_with("-") || arg == "-") {
            if (!request.folder.empty())
                problems.push_back("more than one folder given: '" + std::string(arg) + "'");
            else
                request.folder = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            request.help = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            problems.push_back("unknown option '" + std::string(arg) + "'");
            continue;
        }
        const std::string_view body = arg.substr(2);
        // For "--digits=3" body is "digits=3", equals is 6, name is "digits" and the inline value
        // is "3". Without "=" find() gives npos, and substr() then takes the whole body as the
        // name. The first "=" splits, so a value may hold others.
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        const std::optional<std::string_view> inlineValue =
            equals == std::string_view::npos ? std::nullopt : std::optional(body.substr(equals + 1));
        const auto noValue = [&] {
            if (inlineValue)
                problems.push_back("option '--" + std::string(name) + "' takes no value");
            return !inlineValue;
        };

        if (name == "apply") {
            if (noValue())
                SetAction(request, CliAction::Apply, name, problems);
        } else if (name == "undo") {
            if (noValue())
                SetAction(request, CliAction::Undo, name, problems);
        } else if (name == "history") {
            if (noValue())
                SetAction(request, CliAction::History, name, problems);
        } else if (name == "recover") {
            // The choice comes only with "=", so that a folder may follow the option.
            if (!SetAction(request, CliAction::Recover, name, problems) || !inlineValue)
                continue;
            if (*inlineValue == "finish")
                request.recover = RecoverChoice::Finish;
            else if (*inlineValue == "back")
                request.recover = RecoverChoice::TakeBack;
            else
                problems.push_back("option '--recover' takes finish or back, not '" + std::string(*inlineValue) + "'");
        } else if (name == "format") {
            const auto value = arguments.Value(name, inlineValue, problems);
            // A missing value is an empty optional, which equals none of the words and fails the
            // last test too, so the problem Value() has already noted is not followed by a second
            // one.
            if (value == "text")
                request.format = CliFormat::Text;
            else if (value == "tsv")
                request.format = CliFormat::Tsv;
            else if (value == "json")
                request.format = CliFormat::Json;
            else if (value)
                problems.push_back("option '--format' takes text, tsv or json, not '" + *value + "'");
        } else if (name == "csv" || name == "rules") {
            const auto value = arguments.Value(name, inlineValue, problems);
            if (value && value->empty())
                problems.push_back("option '--" + std::string(name) + "' needs a file name");
            else if (value)
                (name == "csv" ? request.csvFile : request.rulesFile) = *value;
        } else if (const RuleSetKey* key = RuleKey(name)) {
            // A switch alone is on; any other rule takes a value.
            if (key->isSwitch && !inlineValue) {
                request.rules.emplace_back(name, "yes");
            } else if (const auto value = arguments.Value(name, inlineValue, problems)) {
                request.rules.emplace_back(name, *value);
            }
        } else {
            problems.push_back("unknown option '--" + std::string(name) + "'");
        }
    }
    return line;
}
