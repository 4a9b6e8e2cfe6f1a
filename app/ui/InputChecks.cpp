/*
 * Turns the verdicts of the engine's setting checks into a message with an icon, and works out the
 * number in the digits box. The Check functions return nullopt for a text they let pass. For the
 * digits, CorrectedDigits feeds LeadingNumber's result to ClampDigits, which gives a value only
 * when the number is out of range.
 */
#include "InputChecks.h"

#include "FixedText.h"

namespace {

constexpr std::size_t kDigitsBytesRead = 7;

Refusal TooLong()
{
    return {Cp932("指定区切り文字は半角3文字までです。"), MessageIcon::Warning};
}

} // namespace

CString ForbiddenCharsMessage()
{
    return Cp932("以下の文字はファイル名に使用できません。\n \\ * : ? / < > |");
}

std::optional<Refusal> CheckStdDelims(std::string_view text)
{
    switch (StdDelimsProblem(text)) {
    case SettingProblem::ForbiddenChar:
        return Refusal{Cp932("以下の文字はファイル名に使用できません。\n \\ * : ? / < > | \n設定を初期状態に戻します。"),
                       MessageIcon::Stop};
    case SettingProblem::FullWidthFirst:
        return Refusal{Cp932("全角文字は標準区切り文字に使用できません。\n設定を初期状態に戻します。"), MessageIcon::Stop};
    // Length is no ground for refusal here, so this verdict passes like None.
    case SettingProblem::TooLong:
    case SettingProblem::None:
        break;
    }
    return std::nullopt;
}

std::optional<Refusal> CheckMarkDelim(std::string_view text)
{
    switch (MarkDelimProblem(text)) {
    case SettingProblem::ForbiddenChar:
        return Refusal{ForbiddenCharsMessage(), MessageIcon::Warning};
    case SettingProblem::TooLong:
        return TooLong();
    case SettingProblem::FullWidthFirst:
    case SettingProblem::None:
        break;
    }
    return std::nullopt;
}

std::optional<Refusal> CheckReplaceText(std::string_view text)
{
    if (ReplaceTextProblem(text) == SettingProblem::TooLong)
        return TooLong();
    return std::nullopt;
}

int LeadingNumber(std::string_view text)
{
    // Seven characters hold at most 9999999, so the sum below cannot overflow an int. Blanks and
    // the sign use up places too: "12345678" gives 1234567, and " -12x" gives -12.
    text = text.substr(0, kDigitsBytesRead);
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + (text[at] - '0');
    return negative ? -value : value;
}

std::optional<int> ClampDigits(int value)
{
    if (value < kMinDigits)
        return kMinDigits;
    if (value > kMaxDigits)
        return kMaxDigits;
    return std::nullopt;
}

std::optional<int> CorrectedDigits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return ClampDigits(LeadingNumber(text));
}

int DigitsInEffect(std::string_view text)
{
    // No correction means either an empty text, for which LeadingNumber gives 0, or a number
    // already in range.
    return CorrectedDigits(text).value_or(LeadingNumber(text));
}
