#include "platform/codec.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

namespace codec {
namespace {

// The normalization of the International Components for Unicode, whose tables follow
// the Unicode version that the rest of the desktop uses.
std::optional<std::string> normalized(const icu::Normalizer2* (*instance)(UErrorCode&), std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
    if (U_FAILURE(status) || !isUtf8(text))
        return std::nullopt;
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

} // namespace

std::optional<std::string> composed(std::string_view utf8Text)
{
    return normalized(icu::Normalizer2::getNFCInstance, utf8Text);
}

std::optional<std::string> decomposed(std::string_view utf8Text)
{
    return normalized(icu::Normalizer2::getNFDInstance, utf8Text);
}

} // namespace codec
