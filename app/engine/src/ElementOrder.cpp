#include "engine/ElementOrder.h"

#include <cstring>
#include <string_view>

namespace {

// Markers of the working record: only the first byte of a slot decides.
constexpr char kDropped = '/';
constexpr char kSetText = '>';

void MarkDropped(char* slot)
{
    slot[0] = kDropped;
    slot[1] = '\0';
}

// Copies the text of a field with its terminator into a field of the same width.
// Every reader stops at the terminator, so the bytes behind it need not be copied:
// a whole-field copy of the elements and the path is most of the cost of an
// application, which the converted list makes once per row.
template <std::size_t N>
void CopyText(char (&to)[N], const char (&from)[N])
{
    const std::string_view text = FieldText(from);
    std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
}

} // namespace

const CUIntArray& ElementOrder::DefaultOrder()
{
    static const CUIntArray order = [] {
        CUIntArray entries;
        for (int n = 1; n <= kDelimiterCount; ++n) {
            entries.push_back(std::uint32_t(n));
            entries.push_back(std::uint32_t(n) << 8);
        }
        entries.push_back(std::uint32_t(kElementCount));
        return entries;
    }();
    return order;
}

ElementOrder::ElementOrder()
    : m_entries(DefaultOrder())
{
}

void ElementOrder::Reset()
{
    m_entries = DefaultOrder();
    m_work = NameRecord{};
}

void ElementOrder::Load(const NameRecord& rec)
{
    for (int i = 0; i < kElementCount; ++i) {
        if (m_work.elements[i][0] != kDropped)
            std::memcpy(m_work.elements[i], rec.elements[i], sizeof m_work.elements[i]);
    }
    for (int i = 0; i < kDelimiterCount; ++i) {
        const char marker = m_work.delims[i][0];
        if (marker != kDropped && marker != kSetText)
            std::memcpy(m_work.delims[i], rec.delims[i], sizeof m_work.delims[i]);
    }
    std::memcpy(m_work.ext, rec.ext, sizeof m_work.ext);
    std::memcpy(m_work.prefix, rec.prefix, sizeof m_work.prefix);
}

const CUIntArray& ElementOrder::Apply(NameRecord& out, const NameRecord& parsed) const
{
    out.seqFormat = m_seqPosition;
    for (int i = 0; i < kElementCount; ++i) {
        if (m_work.elements[i][0] == kDropped)
            out.elements[i][0] = '\0';
        else
            CopyText(out.elements[i], parsed.elements[i]);
    }
    // The delimiter slots, the extension and the mark are a few bytes each: whole
    // copies of them cost less than finding their ends.
    std::memcpy(out.delims, parsed.delims, sizeof out.delims);
    for (int i = 0; i < kDelimiterCount; ++i) {
        const char* marker = m_work.delims[i];
        if (marker[0] == kDropped)
            out.delims[i][0] = '\0';
        else if (marker[0] == kSetText)
            std::memcpy(out.delims[i], marker + 1, sizeof out.delims[i] - 1);
    }
    CopyText(out.path, parsed.path);
    std::memcpy(out.ext, parsed.ext, sizeof out.ext);
    std::memcpy(out.markText, parsed.markText, sizeof out.markText);
    return m_entries;
}

void ElementOrder::RestoreDefaultOrder()
{
    m_entries = DefaultOrder();
}

void ElementOrder::SetEntries(const CUIntArray& list)
{
    m_entries = list;
}

void ElementOrder::SetSeqPosition(SeqPosition position)
{
    m_seqPosition = position == SeqPosition::Front ? 1 : -1;
}

void ElementOrder::MarkDeleted(std::uint32_t entry)
{
    const int n = EntryNumber(entry);
    if (IsElementEntry(entry) && n >= 1 && n <= kElementCount)
        MarkDropped(m_work.elements[n - 1]);
    else if (!IsElementEntry(entry) && n >= 1 && n <= kDelimiterCount)
        MarkDropped(m_work.delims[n - 1]);
}

void ElementOrder::SetDelimiterText(int n, const char* text)
{
    if (n < 1 || n > kDelimiterCount)
        return;
    // The editor admits at most two bytes; a longer text is cut at a character
    // boundary so that the marker, the text and its terminator stay inside the slot.
    char* slot = m_work.delims[n - 1];
    slot[0] = kSetText;
    CopyField(slot + 1, sizeof m_work.delims[n - 1] - 1, text ? text : "");
}

bool ElementOrder::IsDropped(std::uint32_t entry) const
{
    const int n = EntryNumber(entry);
    if (IsElementEntry(entry))
        return n >= 1 && n <= kElementCount && m_work.elements[n - 1][0] == kDropped;
    return n >= 1 && n <= kDelimiterCount && m_work.delims[n - 1][0] == kDropped;
}

std::optional<std::string_view> ElementOrder::GivenText(int n) const
{
    if (n < 1 || n > kDelimiterCount || m_work.delims[n - 1][0] != kSetText)
        return std::nullopt;
    return FieldText(m_work.delims[n - 1]).substr(1);
}
