#include "engine/NameRecord.h"

#include "platform/cp932.h"

bool CopyField(char* field, std::size_t width, std::string_view text)
{
    const std::size_t length = cp932::fitLength(text, width - 1);
    // An empty view may carry no buffer at all, which memcpy must not be given.
    if (length > 0)
        std::memcpy(field, text.data(), length);
    field[length] = '\0';
    return length == text.size();
}
