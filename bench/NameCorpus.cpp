#include "NameCorpus.h"

#include "platform/codec.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace {

// Patterns in UTF-8, turned into CP932 once. "%" is never a CP932 trail byte, so
// the converted texts stay valid printf formats.
constexpr std::array kFolderFormats = {
    "\\2024\\%03zu", "\\旅行\\ソウル_%zu", "\\仕事\\表計算%zu", "\\写真\\ダンス~%zu", "\\スキャン\\%zu",
};
constexpr std::array kNameFormats = {
    "IMG_2024%02zu%02zu_%06zu.jpg", "2006-05-03_旅行_%zu.jpeg", "DSC%05zu.JPG",
    "ダンス~表_%zu.mp4",          "市場 ソウル (%zu).jpg",     "scan-2023-12-01_請求書_%zu.pdf",
};

template <std::size_t N>
std::array<std::string, N> ToCp932(const std::array<const char*, N>& formats)
{
    std::array<std::string, N> converted;
    for (std::size_t i = 0; i < N; ++i) {
        const auto bytes = codec::fromUtf8(formats[i]);
        if (!bytes)
            throw std::logic_error("a pattern is not CP932");
        converted[i] = *bytes;
    }
    return converted;
}

template <typename... Args>
std::string_view Format(char (&buffer)[128], const std::string& format, Args... args)
{
    const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
    return std::string_view(buffer, std::size_t(length));
}

} // namespace

NameCorpus::NameCorpus(std::size_t rows)
{
    const auto folders = ToCp932(kFolderFormats);
    const auto names = ToCp932(kNameFormats);
    m_rows.reserve(rows);
    m_text.reserve(rows * 40);
    char buffer[128];
    Span path{0, 0};
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t folder = i / kRowsPerFolder;
        if (i % kRowsPerFolder == 0 && folder > 0)
            path = append(Format(buffer, folders[folder % folders.size()], folder));
        const std::string& format = names[i % names.size()];
        // Only the first pattern takes three numbers: a month, a day and the running
        // number; the others take the running number alone.
        const std::string_view name = i % names.size() == 0 ? Format(buffer, format, i / 31 % 12 + 1, i % 28 + 1, i)
                                                            : Format(buffer, format, i);
        m_rows.push_back({path, append(name)});
    }
}

NameCorpus::Span NameCorpus::append(std::string_view text)
{
    const Span span{std::uint32_t(m_text.size()), std::uint32_t(text.size())};
    m_text.append(text);
    return span;
}
