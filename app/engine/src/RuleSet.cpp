/*
 * Turns a set of renaming rules into a text of key=value lines and back. One table, kKeyRules,
 * ties each key to a function that writes its value and one that checks and stores it, so reading,
 * writing and the published key list share the same names and order. ReadRuleSet judges the first
 * line, then sends each entry through ApplyRuleSetEntry to the table's apply function;
 * WriteRuleSet walks the table the other way. A reading is all or nothing: the first problem
 * replaces whatever was applied with the starting rules.
 */
#include "engine/RuleSet.h"

#include "ElementOrderText.h"
#include "RuleSetText.h"

#include "engine/NameChars.h"
#include "engine/PhotoDates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::string_view kYes = "yes";
constexpr std::string_view kNo = "no";
constexpr std::string_view kVersionWord = "fylora-rules ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// These words are the values stored in files, matched exactly in both directions. Changing one
// makes files that hold the old word fail with BadValue, and a mode without a row would be written
// as an empty value.
constexpr std::pair<PrefixMode, std::string_view> kPrefixModes[] = {
    {PrefixMode::None, "none"},         {PrefixMode::AllDirs, "all-folders"}, {PrefixMode::SubDir, "subfolder"},
    {PrefixMode::Custom, "text"},       {PrefixMode::PhotoDate, "date-taken"},
};
constexpr std::pair<OutMode, std::string_view> kOutModes[] = {
    {OutMode::Same, "same"}, {OutMode::Other, "other"}, {OutMode::None, "none"},
};
constexpr std::pair<SeqPosition, std::string_view> kSeqPositions[] = {
    {SeqPosition::Front, "front"}, {SeqPosition::Behind, "behind"},
};

// The texts of the controls that check what is typed take only what those checks let
// through, so that a file cannot give the window a text it would refuse.
bool AnyText(std::string_view)
{
    return true;
}

bool DelimitersText(std::string_view text)
{
    return !HasForbiddenChar(text) && !StartsFullWidth(text);
}

// The limit counts bytes of the decoded CP932 text, so a double-byte character uses up two of
// them.
bool MarkText(std::string_view text)
{
    return text.size() <= kMaxMarkBytes && !HasForbiddenChar(text);
}

bool ReplacementText(std::string_view text)
{
    return text.size() <= kMaxMarkBytes;
}

// The field is a template argument, which gives each switch its own plain function with the
// signature KeyRule stores.
template <bool ConvertSettings::*Field>
std::string WriteSwitch(const RuleSet& rules)
{
    return std::string(rules.settings.*Field ? kYes : kNo);
}

template <bool ConvertSettings::*Field>
bool ApplySwitch(RuleSet& rules, std::string_view value)
{
    // Only the exact lower-case words pass; "Yes" or "1" is refused before the setting is touched.
    if (value != kYes && value != kNo)
        return false;
    rules.settings.*Field = value == kYes;
    return true;
}

template <CString ConvertSettings::*Field>
std::string WriteText(const RuleSet& rules)
{
    return EncodeRuleText(rules.settings.*Field);
}

template <CString ConvertSettings::*Field, bool (*Allowed)(std::string_view)>
bool ApplyText(RuleSet& rules, std::string_view value)
{
    // The check runs on the decoded text, so a character spelled as an escape is judged like one
    // written plainly. Nothing is stored until both steps succeed.
    std::optional<CString> text = DecodeRuleText(value);
    if (!text || !Allowed(*text))
        return false;
    rules.settings.*Field = std::move(*text);
    return true;
}

template <typename Enum, std::size_t N>
std::string_view NameOf(const std::pair<Enum, std::string_view> (&names)[N], Enum value)
{
    const auto* found = std::find_if(std::begin(names), std::end(names), [value](const auto& n) { return n.first == value; });
    return found == std::end(names) ? std::string_view() : found->second;
}

// Gives nullopt for a word not in the table, which the callers turn into a refusal that leaves the
// old mode in place.
template <typename Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::pair<Enum, std::string_view> (&names)[N], std::string_view name)
{
    const auto* found = std::find_if(std::begin(names), std::end(names), [name](const auto& n) { return n.second == name; });
    return found == std::end(names) ? std::nullopt : std::optional<Enum>(found->first);
}

std::string WriteDigits(const RuleSet& rules)
{
    return std::to_string(rules.settings.digits);
}

bool ApplyDigits(RuleSet& rules, std::string_view value)
{
    int digits = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), digits);
    // The whole value must be the number: "3" is taken, while "3x" stops early, "+3" and " 3" do
    // not parse, and "-1" parses but falls below zero. The upper bound kMaxDigits is itself
    // allowed.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || digits < 0 || digits > kMaxDigits)
        return false;
    rules.settings.digits = digits;
    return true;
}

std::string WriteSeqPosition(const RuleSet& rules)
{
    // The position is read from the sign of the order's own number, so zero counts as front.
    return std::string(NameOf(kSeqPositions, rules.order.seqPosition() < 0 ? SeqPosition::Behind : SeqPosition::Front));
}

// Changes rules.order, as the "order" key does too, so the two entries act on the same object in
// the sequence the file gives them.
bool ApplySeqPosition(RuleSet& rules, std::string_view value)
{
    const std::optional<SeqPosition> position = ValueOf(kSeqPositions, value);
    if (position)
        rules.order.SetSeqPosition(*position);
    return position.has_value();
}

std::string WritePrefixMode(const RuleSet& rules)
{
    return std::string(NameOf(kPrefixModes, rules.settings.prefixMode));
}

bool ApplyPrefixMode(RuleSet& rules, std::string_view value)
{
    const std::optional<PrefixMode> mode = ValueOf(kPrefixModes, value);
    if (mode)
        rules.settings.prefixMode = *mode;
    return mode.has_value();
}

std::string WriteOutMode(const RuleSet& rules)
{
    return std::string(NameOf(kOutModes, rules.settings.outMode));
}

bool ApplyOutMode(RuleSet& rules, std::string_view value)
{
    const std::optional<OutMode> mode = ValueOf(kOutModes, value);
    if (mode)
        rules.settings.outMode = *mode;
    return mode.has_value();
}

std::string WriteOrder(const RuleSet& rules)
{
    return ElementOrderText(rules.order);
}

bool ApplyOrder(RuleSet& rules, std::string_view value)
{
    return ReadElementOrderText(value, rules.order);
}

// One row of the table. The function pointers let keys of different value types be handled by the
// same loops, and a new key needs only a new row here to be read, written and listed.
struct KeyRule {
    RuleSetKey key;
    std::string (*write)(const RuleSet&);
    // Sets the rule from value; false, and the rule unchanged, when value is not taken.
    bool (*apply)(RuleSet&, std::string_view value);
};

using S = ConvertSettings;

// The keys in the order of the window's controls, top to bottom.
constexpr KeyRule kKeyRules[] = {
    {{"target", false}, WriteText<&S::targetDir>, ApplyText<&S::targetDir, AnyText>},
    {{"extensions", false}, WriteText<&S::extensions>, ApplyText<&S::extensions, AnyText>},
    {{"no-subfolders", true}, WriteSwitch<&S::noSubdirs>, ApplySwitch<&S::noSubdirs>},
    {{"delimiters", false}, WriteText<&S::stdDelims>, ApplyText<&S::stdDelims, DelimitersText>},
    {{"mark", false}, WriteText<&S::markDelim>, ApplyText<&S::markDelim, MarkText>},
    {{"sequence", true}, WriteSwitch<&S::useSeq>, ApplySwitch<&S::useSeq>},
    {{"digits", false}, WriteDigits, ApplyDigits},
    {{"sequence-position", false}, WriteSeqPosition, ApplySeqPosition},
    {{"restart-each-day", true}, WriteSwitch<&S::seqPerDay>, ApplySwitch<&S::seqPerDay>},
    {{"prefix", true}, WriteSwitch<&S::usePrefix>, ApplySwitch<&S::usePrefix>},
    {{"prefix-mode", false}, WritePrefixMode, ApplyPrefixMode},
    {{"prefix-text", false}, WriteText<&S::prefixText>, ApplyText<&S::prefixText, AnyText>},
    {{"date-format", false}, WriteText<&S::dateFormat>, ApplyText<&S::dateFormat, AnyText>},
    {{"date-fallback", true}, WriteSwitch<&S::dateFallback>, ApplySwitch<&S::dateFallback>},
    {{"order-by-date", true}, WriteSwitch<&S::orderByDate>, ApplySwitch<&S::orderByDate>},
    {{"replace-mark", true}, WriteSwitch<&S::replaceMark>, ApplySwitch<&S::replaceMark>},
    {{"replacement", false}, WriteText<&S::replaceText>, ApplyText<&S::replaceText, ReplacementText>},
    {{"output", false}, WriteOutMode, ApplyOutMode},
    {{"output-folder", false}, WriteText<&S::outDir>, ApplyText<&S::outDir, AnyText>},
    {{"order", false}, WriteOrder, ApplyOrder},
};

// Copied from the table once, so that RuleSetKeys can hand out a span over storage that lasts for
// the whole run while the function pointers stay private to this unit.
const std::array<RuleSetKey, std::size(kKeyRules)> kKeys = [] {
    std::array<RuleSetKey, std::size(kKeyRules)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = kKeyRules[i].key;
    return keys;
}();

// A linear search by exact, case-sensitive name; the pointer leads into the constant table, so it
// stays valid.
const KeyRule* FindKey(std::string_view name)
{
    const auto* found =
        std::find_if(std::begin(kKeyRules), std::end(kKeyRules), [name](const KeyRule& k) { return k.key.name == name; });
    return found == std::end(kKeyRules) ? nullptr : found;
}

// What a first line other than the expected one is: a later version of the format
// ("fylora-rules " and a larger number), or no rule-set file at all.
RuleSetProblem FirstLineProblem(std::string_view line)
{
    if (line == kRuleSetFirstLine)
        return RuleSetProblem::None;
    if (!line.starts_with(kVersionWord))
        return RuleSetProblem::NotARuleSet;
    const std::string_view number = line.substr(kVersionWord.size());
    unsigned version = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), version);
    // The digits must fill the rest of the line. "fylora-rules 2" is a newer version, but
    // "fylora-rules 2b", "fylora-rules 0" or a number too large for unsigned is no rule set.
    const bool later = !number.empty() && error == std::errc() && end == number.data() + number.size() && version > 1;
    return later ? RuleSetProblem::NewerVersion : RuleSetProblem::NotARuleSet;
}

} // namespace

// The base every reading begins from, so a key that a file leaves out keeps the value given here.
RuleSet StartRuleSet()
{
    RuleSet rules;
    // The format box shows its first preset.
    rules.settings.dateFormat = CString(kPhotoDatePresets[0]);
    return rules;
}

std::span<const RuleSetKey> RuleSetKeys()
{
    return kKeys;
}

// Sets a single rule without the check for repeats that ReadRuleSet makes: calling it twice with
// one key simply applies the second value over the first.
RuleSetProblem ApplyRuleSetEntry(RuleSet& rules, std::string_view key, std::string_view value)
{
    const KeyRule* rule = FindKey(key);
    if (!rule)
        return RuleSetProblem::UnknownKey;
    return rule->apply(rules, value) ? RuleSetProblem::None : RuleSetProblem::BadValue;
}

RuleSetReading ReadRuleSet(std::string_view text)
{
    RuleSetReading reading;
    reading.rules = StartRuleSet();
    const auto fail = [&reading](RuleSetProblem problem, std::size_t line, std::string_view key) {
        // Builds a fresh result, dropping entries already applied, so a caller never receives half
        // of a file's rules. The key is copied because the view points into the caller's text.
        reading = RuleSetReading{StartRuleSet(), problem, line, std::string(key)};
        return reading;
    };
    // Checked before any parsing, with a byte order mark still counted in the size.
    if (text.size() > kMaxRuleSetBytes)
        return fail(RuleSetProblem::NotARuleSet, 1, {});
    // Some editors on Windows put a byte order mark before UTF-8.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // Holds views into text, which outlives the loop, so no key is copied.
    std::unordered_set<std::string_view> seen;
    std::size_t number = 0;
    // The test on number makes the body run once even for an empty text, so that it too is judged
    // by its first line. A final line break adds no extra line, since at then equals the size.
    for (std::size_t at = 0; at < text.size() || number == 0;) {
        // Without a further line break, find gives npos and min cuts it to the end of the text; at
        // then moves past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // A file saved by an editor on Windows ends its lines in CR LF.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (number == 1) {
            if (const RuleSetProblem problem = FirstLineProblem(line); problem != RuleSetProblem::None)
                return fail(problem, number, {});
            continue;
        }
        if (line.empty() || line.starts_with('#'))
            continue;
        // Splits at the first equals sign, so "prefix-text=a=b" has the value "a=b". Spaces around
        // the sign are not trimmed and belong to the key or the value.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail(RuleSetProblem::NotAnEntry, number, {});
        const std::string_view key = line.substr(0, equals);
        // Looked up before the repeat check, so an unknown key is reported as unknown even when it
        // occurs twice.
        if (!FindKey(key))
            return fail(RuleSetProblem::UnknownKey, number, key);
        if (!seen.insert(key).second)
            return fail(RuleSetProblem::RepeatedKey, number, key);
        if (const RuleSetProblem problem = ApplyRuleSetEntry(reading.rules, key, line.substr(equals + 1));
            problem != RuleSetProblem::None)
            return fail(problem, number, key);
    }
    return reading;
}

// Writes every key in the table, including those still at their starting value, so the result does
// not depend on the defaults of whoever reads it. Line breaks inside the free texts come out as
// escapes, which keeps each of those entries on one line.
std::string WriteRuleSet(const RuleSet& rules)
{
    std::string text(kRuleSetFirstLine);
    text += '\n';
    for (const KeyRule& rule : kKeyRules) {
        text += rule.key.name;
        text += '=';
        text += rule.write(rules);
        text += '\n';
    }
    return text;
}
