#pragma once

// The widgets' edge of the system's text: QString on one side, CP932 bytes on the
// other. Every read of a control's text goes through here.

#include "platform/types.h"

#include <QString>

#include <optional>
#include <string_view>

namespace qttext {

// CP932 bytes as a QString. Bytes that do not decode are shown as U+FFFD, which
// can only happen for text the system did not read from a widget or a file name.
QString toQString(std::string_view cp932Text);

// A widget's text as CP932 bytes; empty when a character has no exact CP932 form.
// Text typed by an input method that spells a few characters by the JIS mapping
// (U+301C WAVE DASH for 0x8160, say) is taken as those characters, so a user can type
// 〜 as the keyboard gives it; the file-system edge writes each name in the form its
// file already has.
std::optional<CString> fromQString(const QString& text);

// Like fromQString, for text that the widgets already keep representable (the
// edit boxes refuse other characters as they are typed).
CString toCp932(const QString& text);

// A text as CP932 bytes for a message that names it, with "?" in place of every
// character that has no exact CP932 form. Never for a text the system goes on using.
CString toCp932Shown(const QString& text);

} // namespace qttext
