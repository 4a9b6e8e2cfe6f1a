/*
 * Writes the string to the stream character by character, escaping quotes, backslashes and control
 * characters and passing other bytes through.
 */
#include "JsonText.h"

#include "platform/codec.h"

#include <string>

void PutJsonString(std::FILE* out, std::string_view text)
{
    std::string utf8;
    if (!codec::isUtf8(text)) {
        // Text that cannot be converted ends up as an empty string.
        utf8 = codec::toUtf8(codec::windowsReading(text).value_or(std::string())).value_or(std::string());
        text = utf8;
    }
    std::fputc('"', out);
    for (const char c : text) {
        if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else if (static_cast<unsigned char>(c) < 0x20)
            std::fprintf(out, "\\u%04x", unsigned(c));
        else
            std::fputc(c, out);
    }
    std::fputc('"', out);
}
