#include "platform/codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace codec {
namespace {

// One open converter per direction and thread: opening one costs far more than
// converting a file name, and the walker converts every name it meets.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> convert(std::string_view input)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 3 + 4, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        while (inLeft > 0) {
            if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
                if (errno != E2BIG)
                    return std::nullopt;
                const std::size_t used = output.size() - outLeft;
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = output.size() - used;
            }
        }
        if (iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t m_handle;
};

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Converter& toUtf8Converter()
{
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& toCp932Converter()
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

} // namespace

// ASCII is the same in both encodings (glibc's CP932 keeps 0x5C and 0x7E as the
// backslash and the tilde), so the common case skips the converters.

std::optional<std::string> toUtf8(std::string_view cp932Text)
{
    if (isAscii(cp932Text))
        return std::string(cp932Text);
    auto utf8 = toUtf8Converter().convert(cp932Text);
    if (!utf8)
        return std::nullopt;
    auto back = toCp932Converter().convert(*utf8);
    if (!back || *back != cp932Text)
        return std::nullopt;
    return utf8;
}

std::optional<std::string> fromUtf8(std::string_view utf8Text)
{
    if (isAscii(utf8Text))
        return std::string(utf8Text);
    auto cp932Text = toCp932Converter().convert(utf8Text);
    if (!cp932Text)
        return std::nullopt;
    auto back = toUtf8Converter().convert(*cp932Text);
    if (!back || *back != utf8Text)
        return std::nullopt;
    return cp932Text;
}

} // namespace codec
