#include "engine/ComposeName.h"

#include "FieldWriter.h"

#include "engine/ElementOrder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Writes value in decimal, padded with zeros behind its sign to at least width
// characters, exactly as printf's "%0*d" does, without the cost of a format parse
// for every row of the list.
std::size_t WritePadded(char* out, int value, std::size_t width)
{
    char digits[16];
    const std::size_t length = std::size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    const std::size_t sign = digits[0] == '-' ? 1 : 0;
    const std::size_t zeros = width > length ? width - length : 0;
    std::memcpy(out, digits, sign);
    std::memset(out + sign, '0', zeros);
    std::memcpy(out + sign + zeros, digits + sign, length - sign);
    return length + zeros;
}

} // namespace

SequenceText::SequenceText(const NameRecord& rec, SeqSide side)
{
    const int digits = SeqDigits(rec);
    if (digits == 0 || SeqBehind(rec) != (side == SeqSide::Behind))
        return;
    // Any width beyond the name field plus the longest number yields the same first
    // 259 bytes (sign and zeros), so capping it keeps a cut name exact and the buffer
    // small whatever a record's digit count says.
    constexpr int kWidthCap = int(sizeof NameRecord::name) + 11;
    const std::size_t width = std::size_t(std::min(digits, kWidthCap));
    if (side == SeqSide::Front) {
        m_length = WritePadded(m_text, rec.seqNumber, width);
        m_text[m_length++] = ' ';
    } else {
        m_text[0] = ' ';
        m_length = 1 + WritePadded(m_text + 1, rec.seqNumber, width);
    }
}

int ComposeName(NameRecord& rec, const CUIntArray& entries)
{
    FieldWriter name(rec.name);
    name.append(SequenceText(rec, SeqSide::Front).text());
    name.append(FieldText(rec.prefix));
    for (const std::uint32_t entry : entries)
        name.append(EntryText(rec, entry));
    name.append(SequenceText(rec, SeqSide::Behind).text());
    const std::string_view ext = FieldText(rec.ext);
    if (!ext.empty()) {
        name.append(".");
        name.append(ext);
    }
    return name.finish() ? 1 : kTextCut;
}
