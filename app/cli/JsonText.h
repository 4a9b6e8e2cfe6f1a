#pragma once

#include <cstdio>
#include <string_view>

// Writes text to out as a JSON string. A name that is raw Shift-JIS on disk is no
// UTF-8, and JSON gets the text Windows reads it as.
void PutJsonString(std::FILE* out, std::string_view text);
