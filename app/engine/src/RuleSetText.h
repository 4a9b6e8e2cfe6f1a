#pragma once

// How a rule-set file spells the system's CP932 texts: as UTF-8, so that an editor
// shows them, with every byte that UTF-8 cannot carry back exactly written as an
// escape, so that no text is altered on its way through the file.

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

// A folder is spelled with "/" between its names, as the user types it on the
// command line; every other text is spelled as it is.
enum class RuleTextKind { Plain, Folder };

// The file's spelling of a CP932 text: each character in UTF-8 where it converts
// there and back, else its bytes as "\xHH"; "\" as "\\" and the double quote, the
// control characters and 0x7F always as escapes. In a folder "\" is written "/" and a
// "/" of the text itself "\x2F".
std::string EncodeRuleText(std::string_view cp932Text, RuleTextKind kind);

// The CP932 text a file's spelling stands for; empty when the spelling is no text:
// not UTF-8, a character CP932 lacks (read in the Windows mapping, else the JIS one),
// a raw control character, an escape other than "\\" and "\xHH", or a NUL byte.
std::optional<CString> DecodeRuleText(std::string_view spelling, RuleTextKind kind);
