#include "InputChecks.h"

#include "FixedText.h"

#include "platform/cp932.h"

namespace {

constexpr std::string_view kForbidden = "\\*:?/<>|";

constexpr std::size_t kMaxDelimiterBytes = 3;
constexpr std::size_t kDigitsBytesRead = 7;

// A first byte in 0x80-0x9F or 0xE0-0xFF starts a full-width character; the
// half-width katakana 0xA1-0xDF stand alone.
bool StartsFullWidth(std::string_view text)
{
    const auto first = static_cast<unsigned char>(text.front());
    return (first >= 0x80 && first <= 0x9F) || first >= 0xE0;
}

Refusal TooLong()
{
    return {Cp932("指定区切り文字は半角3文字までです。"), MessageIcon::Warning};
}

} // namespace

bool HasForbiddenChar(std::string_view text)
{
    return cp932::findAnyOf(text, kForbidden) != cp932::npos;
}

CString ForbiddenCharsMessage()
{
    return Cp932("以下の文字はファイル名に使用できません。\n \\ * : ? / < > |");
}

std::optional<Refusal> CheckStdDelims(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (HasForbiddenChar(text))
        return Refusal{Cp932("以下の文字はファイル名に使用できません。\n \\ * : ? / < > | \n設定を初期状態に戻します。"),
                       MessageIcon::Stop};
    if (StartsFullWidth(text))
        return Refusal{Cp932("全角文字は標準区切り文字に使用できません。\n設定を初期状態に戻します。"), MessageIcon::Stop};
    return std::nullopt;
}

std::optional<Refusal> CheckMarkDelim(std::string_view text)
{
    if (HasForbiddenChar(text))
        return Refusal{ForbiddenCharsMessage(), MessageIcon::Warning};
    if (text.size() > kMaxDelimiterBytes)
        return TooLong();
    return std::nullopt;
}

std::optional<Refusal> CheckReplaceText(std::string_view text)
{
    if (text.size() > kMaxDelimiterBytes)
        return TooLong();
    return std::nullopt;
}

int LeadingNumber(std::string_view text)
{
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
    return CorrectedDigits(text).value_or(LeadingNumber(text));
}
