/*
 * Copies text into a fixed-width field, reporting whether it fitted.
 */
#include "engine/NameRecord.h"

#include "FieldWriter.h"

bool CopyField(char* field, std::size_t width, std::string_view text)
{
    FieldWriter writer(field, width);
    writer.append(text);
    return writer.finish();
}
