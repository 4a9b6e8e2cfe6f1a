#pragma once

#include <QFont>

// The dialogs' font: the proportional Japanese Gothic at 9 points, or any Japanese
// font where it is not installed.
QFont DialogFont();

// The structure previews' font: a fixed-pitch Japanese Gothic with a character cell
// 14 pixels high, in which a full-width character is two half-width ones wide.
QFont PreviewFont();
