#pragma once

// The characters a text that becomes part of a file name may not hold, as the window
// checks them when they are typed and a rule-set file when it is read.

#include <string_view>

// Whether text holds a character that file names forbid: \ * : ? / < > |. The search
// steps over double-byte characters as units, so a trail byte equal to "\" or "|" is
// no forbidden character.
bool HasForbiddenChar(std::string_view text);

// Whether the first character of text is a full-width one: a first byte in 0x80-0x9F
// or 0xE0-0xFF (the half-width katakana 0xA1-0xDF stand alone).
bool StartsFullWidth(std::string_view text);
