#pragma once

// The reason a row's rename will fail, as the file list's tooltip tells it.

#include "engine/RowMarks.h"

#include <QString>

// Empty for a row that will not fail.
QString MarkReason(RowMark mark);
