#pragma once

// How the file list shows a name that is still raw Shift-JIS on disk, or decomposed
// as macOS writes names, so the user sees what 変換 will repair. The form is the one
// the walk found the name in, kept with the row.

#include "platform/nameform.h"

#include <QColor>
#include <QVariant>

// The colour of a name that is still raw Shift-JIS on disk, wherever one is shown.
QColor RawNameColour();

// The mark of a current-name cell for a view role, given the form of its name on
// disk: a colour of its own and a tooltip saying how the name is written when 変換
// repairs it; nothing otherwise.
QVariant RawNameMark(platform::NameForm form, int role);
