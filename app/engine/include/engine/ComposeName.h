#pragma once

#include "engine/NameRecord.h"
#include "platform/types.h"

#include <cstddef>
#include <string_view>

// Joins an output record's pieces into its name: front number, prefix, the pieces in
// entry order, number behind, extension. 1, or kTextCut when the name did not fit
// its field (it then holds the longest whole-character prefix that fits).
int ComposeName(NameRecord& rec, const CUIntArray& entries);

enum class SeqSide { Front, Behind };

// The sequence number as the composer writes it on one side of the name: padded
// with zeros to the record's digit count, with one space towards the name ("007 "
// in front, " 007" behind). Empty when the record puts no number on that side. The
// result preview draws the very same text.
class SequenceText {
public:
    SequenceText(const NameRecord& rec, SeqSide side);
    std::string_view text() const { return std::string_view(m_text, m_length); }

private:
    // Room for the widest text formatted: see the width cap in the constructor.
    char m_text[288];
    std::size_t m_length = 0;
};
