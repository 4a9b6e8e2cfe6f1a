#include "FixedText.h"

#include "platform/codec.h"

CString Cp932(std::string_view utf8)
{
    // Every fixed text is chosen to have a CP932 form; the tests compare them byte
    // for byte, so a text that lost its form would not go unnoticed.
    return codec::fromUtf8(utf8).value_or(CString());
}
