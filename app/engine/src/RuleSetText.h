#pragma once

// How a rule-set file spells the system's CP932 texts: as UTF-8, so that an editor
// shows them, with every byte that UTF-8 cannot carry back exactly written as an
// escape, so that no text is altered on its way through the file.

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

// The file's spelling of a CP932 text: each character in UTF-8 where it converts
// there and back, else its bytes as "\xHH"; "\" as "\\" and the double quote, the
// control characters and 0x7F always as escapes. A folder is a text like any other:
// the system's paths take "/" as it comes from the platform.
std::string EncodeRuleText(std::string_view cp932Text);

// The CP932 text a file's spelling stands for; empty when the spelling is no text:
// not UTF-8, a character CP932 lacks (read in the Windows mapping, else the JIS one),
// a raw control character, an escape other than "\\" and "\xHH", or a NUL byte.
std::optional<CString> DecodeRuleText(std::string_view spelling);
