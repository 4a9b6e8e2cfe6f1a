#include "engine/ComposeName.h"

#include "engine/ElementOrder.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Appends the pieces of a name into the record's name field. The first piece that
// does not fit is cut at a character boundary and nothing after it is added, so the
// field holds the longest whole-character prefix of the full name.
class NameWriter {
public:
    explicit NameWriter(char (&field)[sizeof NameRecord::name])
        : m_field(field)
    {
    }

    void append(std::string_view text)
    {
        if (!m_fits || text.empty())
            return;
        const std::size_t room = sizeof NameRecord::name - 1 - m_length;
        std::size_t length = text.size();
        if (length > room) {
            length = cp932::fitLength(text, room);
            m_fits = false;
        }
        std::memcpy(m_field + m_length, text.data(), length);
        m_length += length;
    }

    bool finish()
    {
        m_field[m_length] = '\0';
        return m_fits;
    }

private:
    char* m_field;
    std::size_t m_length = 0;
    bool m_fits = true;
};

} // namespace

SequenceText::SequenceText(const NameRecord& rec, SeqSide side)
{
    const int digits = SeqDigits(rec);
    if (digits == 0 || SeqBehind(rec) != (side == SeqSide::Behind)) {
        m_text[0] = '\0';
        return;
    }
    // Any width beyond the name field plus the longest number yields the same first
    // 259 bytes (sign and zeros), so capping it keeps a cut name exact and the buffer
    // small whatever a record's digit count says.
    constexpr int kWidthCap = int(sizeof NameRecord::name) + 11;
    const int width = std::min(digits, kWidthCap);
    const int length = side == SeqSide::Front ? std::snprintf(m_text, sizeof m_text, "%0*d ", width, rec.seqNumber)
                                              : std::snprintf(m_text, sizeof m_text, " %0*d", width, rec.seqNumber);
    m_length = std::size_t(length);
}

int ComposeName(NameRecord& rec, const CUIntArray& entries)
{
    NameWriter name(rec.name);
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
