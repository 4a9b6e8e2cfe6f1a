// The codec over arbitrary bytes, read once as CP932 and once as UTF-8, against the
// C library's iconv. What the codec promises for every text: it refuses it, or its
// answer comes back exactly; it agrees with iconv's CP932 wherever iconv has an
// answer; and it refuses only where iconv has none or iconv's own answer does not
// come back exactly.
//
// The one leeway: CP932 has seven characters that the JIS mapping (the code points
// Linux input methods type) puts elsewhere than Windows does. iconv takes both code
// points to the same CP932 character and gives back the Windows one, so a codec
// that admits the JIS form reads back the Windows form, and nothing else may differ.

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

// The JIS code points of those seven characters, each with its Windows counterpart.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = InputText(data, size);
    CheckCp932ToUtf8(input);
    CheckUtf8ToCp932(input);
    return 0;
}
