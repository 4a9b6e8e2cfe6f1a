#pragma once

// The checks the main dialog applies to what the user types, free of any widget:
// the engine's checks of the rules' texts (engine/SettingChecks.h) in the dialog's
// words. Each answers whether a text is refused and, if so, with which message and
// icon; the dialog shows the message and corrects its field.

#include "MessageBox.h"

#include "engine/ConvertSettings.h"
#include "engine/NameChars.h"
#include "engine/SettingChecks.h"
#include "platform/types.h"

#include <optional>
#include <string_view>

struct Refusal {
    CString message; // CP932
    MessageIcon icon = MessageIcon::Default;
};

// The message that names the forbidden characters.
CString ForbiddenCharsMessage();

// The standard delimiters may hold no character that file names forbid, and their
// first character must be half-width. An empty set is accepted.
std::optional<Refusal> CheckStdDelims(std::string_view text);

// The specified delimiter string may hold no forbidden character and at most 3 bytes.
std::optional<Refusal> CheckMarkDelim(std::string_view text);

// The replacement text may hold at most 3 bytes; it may hold any character, since it
// is checked nowhere else either.
std::optional<Refusal> CheckReplaceText(std::string_view text);

// The number the digits box holds: the leading decimal number of its first 7 bytes,
// read like the C runtime reads one (spaces and a sign allowed before the digits),
// 0 when there is none.
int LeadingNumber(std::string_view text);

// The digit count the digits box must show instead of value, when value lies outside
// kMinDigits to kMaxDigits.
std::optional<int> ClampDigits(int value);

// The digit count a text of the digits box stands for: 0 (no number) when it is
// empty, else its leading number brought into kMinDigits to kMaxDigits, as the box
// shows it once corrected.
int DigitsInEffect(std::string_view text);

// The text the digits box must show instead of text, when it has to be corrected.
// An empty box needs none: it means no number.
std::optional<int> CorrectedDigits(std::string_view text);
