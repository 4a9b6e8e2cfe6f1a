#pragma once

// The program's own fixed texts (messages, status lines) are written in UTF-8 in the
// sources; inside the system they are CP932 bytes like every other string.

#include "platform/types.h"

#include <string_view>

CString Cp932(std::string_view utf8);
