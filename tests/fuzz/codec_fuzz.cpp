// The codec over arbitrary bytes, read once as CP932 and once as UTF-8, against the
// C library's iconv; Windows' reading of raw bytes and the Unicode normalization too. What the codec promises under the Windows mapping for every
// text: it refuses it, or its answer comes back exactly; it agrees with iconv's
// CP932 wherever iconv has an answer; and it refuses only where iconv has none or
// iconv's own answer does not come back exactly.
//
// The JIS mapping differs from it in a few characters only (U+301C for 0x8160 where
// Windows has U+FF5E): iconv takes both code points to the same CP932 character and
// gives back the Windows one. Under the JIS mapping a CP932 text converts exactly
// when it does under the Windows one and reads the same but for those characters'
// spelling; a UTF-8 text converts only when it comes back exactly, agrees with iconv
// where iconv answers, and converts as under the Windows mapping when it holds none
// of those characters. The UTF-8 check agrees with iconv's UTF-8 decoder.

#include "FuzzCheck.h"

#include "platform/codec.h"

#include <iconv.h>

#include <optional>
#include <string>
#include <utility>

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_handle(iconv_open(to, from))
    {
        FUZZ_CHECK(m_handle != reinterpret_cast<iconv_t>(-1));
    }
    ~Iconv() { iconv_close(m_handle); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole text converted, or empty when iconv refuses any of it.
    std::optional<std::string> operator()(std::string_view input)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0
            || iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t m_handle;
};

Iconv& ToUtf8()
{
    static Iconv converter("UTF-8", "CP932");
    return converter;
}

Iconv& ToCp932()
{
    static Iconv converter("CP932", "UTF-8");
    return converter;
}

Iconv& ToUtf32()
{
    static Iconv converter("UTF-32LE", "UTF-8");
    return converter;
}

// The JIS code points of the characters the mappings may spell differently, each with
// its Windows counterpart: the six pairs of the C library's EUC-JP and CP932 tables,
// and U+2014 for 0x815C, which other JIS tables give it.
constexpr std::pair<std::string_view, std::string_view> kJisToWindows[] = {
    {"\u2014", "\u2015"}, {"\u301C", "\uFF5E"}, {"\u2016", "\u2225"}, {"\u2212", "\uFF0D"},
    {"\u00A2", "\uFFE0"}, {"\u00A3", "\uFFE1"}, {"\u00AC", "\uFFE2"},
};

// Valid UTF-8 with each JIS form replaced by its Windows form. Searching byte-wise is
// safe: a UTF-8 sequence never starts inside another one.
std::string WindowsForm(std::string text)
{
    for (const auto& [jis, windows] : kJisToWindows) {
        for (std::size_t at = text.find(jis); at != std::string::npos; at = text.find(jis, at + windows.size()))
            text.replace(at, jis.size(), windows);
    }
    return text;
}

bool HoldsPairedCharacter(std::string_view utf8Text)
{
    for (const auto& [jis, windows] : kJisToWindows) {
        if (utf8Text.find(jis) != std::string_view::npos || utf8Text.find(windows) != std::string_view::npos)
            return true;
    }
    return false;
}

void CheckCp932ToUtf8(std::string_view cp932Text)
{
    const auto utf8 = codec::toUtf8(cp932Text);
    const auto reference = ToUtf8()(cp932Text);
    if (utf8) {
        // A CP932 code iconv does not know has no meaning the codec could give it.
        FUZZ_CHECK(reference && *utf8 == *reference);
        FUZZ_CHECK(codec::fromUtf8(*utf8) == std::string(cp932Text));
    } else {
        FUZZ_CHECK(!reference || ToCp932()(*reference) != std::string(cp932Text));
    }
}

void CheckUtf8ToCp932(std::string_view utf8Text)
{
    const auto cp932Text = codec::fromUtf8(utf8Text);
    const auto reference = ToCp932()(utf8Text);
    if (cp932Text) {
        FUZZ_CHECK(!reference || *cp932Text == *reference);
        const auto back = codec::toUtf8(*cp932Text);
        FUZZ_CHECK(back && *back == WindowsForm(std::string(utf8Text)));
    } else {
        FUZZ_CHECK(!reference || ToUtf8()(*reference) != std::string(utf8Text));
    }
}

void CheckJisMapping(std::string_view input)
{
    const auto jis = codec::toUtf8(input, codec::Mapping::Jis);
    const auto windows = codec::toUtf8(input);
    FUZZ_CHECK(jis.has_value() == windows.has_value());
    if (jis) {
        FUZZ_CHECK(WindowsForm(*jis) == *windows);
        FUZZ_CHECK(codec::fromUtf8(*jis, codec::Mapping::Jis) == std::string(input));
    }

    const auto cp932Text = codec::fromUtf8(input, codec::Mapping::Jis);
    if (cp932Text) {
        const auto reference = ToCp932()(input);
        FUZZ_CHECK(!reference || *cp932Text == *reference);
        FUZZ_CHECK(codec::toUtf8(*cp932Text, codec::Mapping::Jis) == std::string(input));
    }
    if (!HoldsPairedCharacter(input))
        FUZZ_CHECK(cp932Text == codec::fromUtf8(input));
}

// Windows' reading of raw bytes against iconv's: the text reads as the bytes do,
// character for character, and is written as iconv writes what it reads. Bytes that
// convert already are their own reading.
void CheckWindowsReading(std::string_view cp932Bytes)
{
    const auto reading = codec::windowsReading(cp932Bytes);
    if (codec::toUtf8(cp932Bytes))
        FUZZ_CHECK(reading == std::string(cp932Bytes));
    if (!reading)
        return;
    FUZZ_CHECK(reading->size() == cp932Bytes.size());
    FUZZ_CHECK(codec::windowsReading(*reading) == *reading);
    const auto read = ToUtf8()(cp932Bytes);
    if (const auto utf8 = codec::toUtf8(*reading))
        FUZZ_CHECK(read == *utf8);
}

// Composition and decomposition take UTF-8 only, and each is the fixed point of the
// other's result.
void CheckNormalization(std::string_view input)
{
    const auto composed = codec::composed(input);
    const auto decomposed = codec::decomposed(input);
    FUZZ_CHECK(composed.has_value() == codec::isUtf8(input) && decomposed.has_value() == composed.has_value());
    if (!composed)
        return;
    FUZZ_CHECK(codec::isUtf8(*composed) && codec::isUtf8(*decomposed));
    FUZZ_CHECK(codec::decomposed(*composed) == *decomposed);
    FUZZ_CHECK(codec::composed(*decomposed) == *composed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = InputText(data, size);
    CheckCp932ToUtf8(input);
    CheckUtf8ToCp932(input);
    CheckJisMapping(input);
    CheckWindowsReading(input);
    CheckNormalization(input);
    FUZZ_CHECK(codec::isUtf8(input) == ToUtf32()(input).has_value());
    return 0;
}
