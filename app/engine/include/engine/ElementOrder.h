#pragma once

#include "engine/NameRecord.h"
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Entries name the pieces of a new name: element n is the value n (1 to 8),
// delimiter n the value n * 256 (1 to 7).
constexpr bool IsElementEntry(std::uint32_t entry) { return (entry & 0xFF) != 0; }
constexpr int EntryNumber(std::uint32_t entry) { return IsElementEntry(entry) ? int(entry) : int(entry >> 8); }

// The text an entry picks from a record: the element's text, or the delimiter's (its
// markText for "*"). A value naming no piece picks nothing, so a malformed list
// handed to SetEntries can never read outside the record. Inline, because the
// composer calls it for every entry of every row.
inline std::string_view EntryText(const NameRecord& rec, std::uint32_t entry)
{
    const int n = EntryNumber(entry);
    if (IsElementEntry(entry))
        return n >= 1 && n <= kElementCount ? FieldText(rec.elements[n - 1]) : std::string_view();
    return n >= 1 && n <= kDelimiterCount ? DelimiterText(rec, n - 1) : std::string_view();
}

enum class SeqPosition { Front, Behind };

// The most bytes the editor lets a delimiter position be given.
inline constexpr std::size_t kMaxGivenDelimiterBytes = 2;

// The user's template for new names: the order of the pieces, the pieces dropped
// ("/" in a slot of the working record), delimiters given a text (">" and up to two
// bytes) and where the sequence number stands.
class ElementOrder {
public:
    ElementOrder();

    void Reset();
    void Load(const NameRecord& rec);
    const CUIntArray& Apply(NameRecord& out, const NameRecord& parsed) const;

    void RestoreDefaultOrder();
    void SetEntries(const CUIntArray& list);
    void SetSeqPosition(SeqPosition position);
    void MarkDeleted(std::uint32_t entry);
    void SetDelimiterText(int n, const char* text);

    const CUIntArray& entries() const { return m_entries; }
    std::int32_t seqPosition() const { return m_seqPosition; }
    // Whether the piece entry names was dropped, and the text delimiter n (1 to 7) was
    // given, if any: the user's own marks, apart from the record the editor shows.
    bool IsDropped(std::uint32_t entry) const;
    std::optional<std::string_view> GivenText(int n) const;
    const NameRecord& work() const { return m_work; }

    static const CUIntArray& DefaultOrder();

private:
    CUIntArray m_entries;
    std::int32_t m_seqPosition = 0;
    NameRecord m_work{};
};
