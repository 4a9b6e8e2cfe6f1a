#pragma once

// The sign beside the new name of a row that 変換 would not rename. A selected row is
// drawn in the selection's own text colour, which hides the red of its mark; the
// sign keeps its colours in every state.

#include <QIcon>

// Needs the application object; the file list makes it once, when it first shows
// a failing row.
QIcon FailingRowIcon();
