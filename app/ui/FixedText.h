#pragma once

// The program's own fixed texts (messages, status lines) are written in UTF-8 in the
// sources; inside the system they are CP932 bytes like every other string.

#include "platform/types.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

CString Cp932(std::string_view utf8);

// A fixed format (CP932, such as Cp932("%d個のﾌｧｲﾙを検出しました。")) filled in as
// printf fills it. No trail byte of a double-byte character has the value of "%", so
// the Japanese text of a format never reads as a conversion.
template <class... Args>
CString FormatText(const CString& format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    CString text(std::size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), args...);
    return text;
}
