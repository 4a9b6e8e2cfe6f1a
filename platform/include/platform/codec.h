#pragma once

// Conversion between the system's CP932 text and UTF-8, the encoding of this
// platform's file names and of the widgets' strings. A text converts only when the
// conversion round-trips exactly; anything else is refused rather than altered.

#include <optional>
#include <string>
#include <string_view>

namespace codec {

// CP932 bytes to UTF-8. Empty when the bytes are not valid CP932, or when their
// UTF-8 form would not convert back to the very same bytes.
std::optional<std::string> toUtf8(std::string_view cp932Text);

// UTF-8 to CP932 bytes. Empty when the text is not valid UTF-8, holds a character
// CP932 cannot represent, or would not come back as the very same UTF-8 (U+301C
// WAVE DASH, for example, is stored as 0x8160, which reads back as U+FF5E).
std::optional<std::string> fromUtf8(std::string_view utf8Text);

// Whether a UTF-8 text can live inside the system unchanged.
inline bool isRepresentable(std::string_view utf8Text) { return fromUtf8(utf8Text).has_value(); }

} // namespace codec
