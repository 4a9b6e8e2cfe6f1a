#pragma once

// What the dialog tells of a date taken that could not be read.

#include "platform/photodate.h"
#include "platform/types.h"

#include <QString>

// Why a file has no date taken, CP932.
CString MissingDateReason(platform::FallbackReason reason);

// The tooltip of a row named by its file's time: where its date came from and why.
QString FallbackDateOrigin(platform::PhotoDate date);
