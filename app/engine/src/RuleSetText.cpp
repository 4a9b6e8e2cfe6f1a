/*
 * Converts texts between CP932 and the one-line UTF-8 spelling used in rule files. Encoding goes
 * character by character and falls back to byte escapes; decoding collects the stretches between
 * escapes, converts each as a whole through AppendRun and adds the escaped bytes unconverted.
 */
#include "RuleSetText.h"

#include "platform/codec.h"
#include "platform/cp932.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes an unsigned byte so that values from 0x80 up, which are parts of multi-byte characters, do
// not count as controls.
bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

void AppendEscaped(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
}

// Accepts lower-case digits as well, though AppendEscaped writes upper case; -1 marks a character
// that is no hex digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A run of UTF-8 between escapes, as CP932. A text typed on this platform may spell
// a few characters by the JIS mapping; a run in neither mapping is no text.
bool AppendRun(CString& out, std::string_view run)
{
    // Two escapes side by side leave an empty run between them.
    if (run.empty())
        return true;
    std::optional<std::string> bytes = codec::fromUtf8(run);
    if (!bytes)
        bytes = codec::fromUtf8(run, codec::Mapping::Jis);
    if (!bytes)
        return false;
    out += *bytes;
    return true;
}

} // namespace

std::string EncodeRuleText(std::string_view cp932Text)
{
    std::string out;
    out.reserve(cp932Text.size());
    for (std::size_t at = 0; at < cp932Text.size();) {
        // Whole characters are needed here: the second byte of a double-byte CP932 character can
        // be 0x5C, which a bytewise scan would mistake for a backslash.
        const std::size_t length = cp932::charLength(cp932Text, at);
        const std::string_view character = cp932Text.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character.front());
        if (character == "\\")
            out += "\\\\";
        else if (character == "\"" || IsControl(first))
            AppendEscaped(out, character);
        else if (const std::optional<std::string> utf8 = codec::toUtf8(character))
            out += *utf8;
        else
            AppendEscaped(out, character);
    }
    return out;
}

std::optional<CString> DecodeRuleText(std::string_view spelling)
{
    CString text;
    std::size_t runStart = 0;
    // An escape begins with ASCII, which never occurs inside a UTF-8 sequence, so the
    // text between escapes is whole characters.
    for (std::size_t at = 0; at < spelling.size();) {
        const char c = spelling[at];
        if (IsControl(static_cast<unsigned char>(c)))
            return std::nullopt;
        if (c != '\\') {
            ++at;
            continue;
        }
        // Flushes the text before the escape first, to keep the output in order.
        if (!AppendRun(text, spelling.substr(runStart, at - runStart)))
            return std::nullopt;
        if (at + 1 < spelling.size() && spelling[at + 1] == '\\') {
            text += '\\';
            at += 2;
        } else if (at + 3 < spelling.size() && spelling[at + 1] == 'x' && HexValue(spelling[at + 2]) >= 0
                   && HexValue(spelling[at + 3]) >= 0) {
            // For "\x22" this gives 2 * 16 + 2 = 34, the double quote.
            const char byte = char(HexValue(spelling[at + 2]) * 16 + HexValue(spelling[at + 3]));
            if (byte == '\0')
                return std::nullopt;
            text += byte;
            at += 4;
        } else {
            return std::nullopt;
        }
        // The next run starts after the escape, so its characters are not converted as text.
        runStart = at;
    }
    if (!AppendRun(text, spelling.substr(runStart)))
        return std::nullopt;
    return text;
}
