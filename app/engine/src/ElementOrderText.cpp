/*
 * Turns an element order into its line of text and back. Writing walks the entries and asks the
 * order for each one's drop mark and given text. Reading takes the line apart piece by piece,
 * checks that every slot turns up exactly once, and only then builds a changed copy, which
 * replaces the caller's order as the last step.
 */
#include "ElementOrderText.h"

#include "RuleSetText.h"

#include "engine/NameChars.h"

#include <array>
#include <optional>
#include <vector>

namespace {

constexpr char kDroppedMark = '-';
constexpr std::string_view kTextOpening = "=\"";
constexpr char kTextClosing = '"';

struct Piece {
    std::uint32_t entry = 0;
    bool dropped = false;
    std::optional<CString> text;
};

// One piece at the start of rest, which loses what was read; nothing when rest does
// not begin with a piece.
std::optional<Piece> ReadPiece(std::string_view& rest)
{
    Piece piece;
    if (rest.starts_with(kDroppedMark)) {
        piece.dropped = true;
        rest.remove_prefix(1);
    }
    if (rest.size() < 2)
        return std::nullopt;
    const char kind = rest[0];
    // One digit is enough, since both counts stay below ten; any other character gives an n that
    // the range checks below refuse.
    const int n = rest[1] - '0';
    rest.remove_prefix(2);
    if (kind == 'e' && n >= 1 && n <= kElementCount) {
        piece.entry = std::uint32_t(n);
        return piece;
    }
    if (kind != 'd' || n < 1 || n > kDelimiterCount)
        return std::nullopt;
    piece.entry = std::uint32_t(n) << 8;
    if (!rest.starts_with(kTextOpening))
        return piece;
    // A quote inside the text is always an escape, so the first quote closes it.
    rest.remove_prefix(kTextOpening.size());
    const std::size_t closing = rest.find(kTextClosing);
    // A dropped piece cannot carry a text: in the order, the drop marker and the set-text marker
    // share the first byte of a slot.
    if (piece.dropped || closing == std::string_view::npos)
        return std::nullopt;
    piece.text = DecodeRuleText(rest.substr(0, closing));
    rest.remove_prefix(closing + 1);
    // Checked here because SetDelimiterText would cut a longer text without a word instead of
    // refusing it.
    if (!piece.text || piece.text->size() > kMaxGivenDelimiterBytes || HasForbiddenChar(*piece.text))
        return std::nullopt;
    return piece;
}

// Elements take slots 0 to 7 and delimiters 8 to 14: d2, entry 0x200, lands in 8 + 2 - 1 = 9.
std::size_t SlotOf(std::uint32_t entry)
{
    return IsElementEntry(entry) ? std::size_t(EntryNumber(entry) - 1)
                                 : std::size_t(kElementCount + EntryNumber(entry) - 1);
}

} // namespace

std::string ElementOrderText(const ElementOrder& order)
{
    std::string text;
    for (const std::uint32_t entry : order.entries()) {
        if (!text.empty())
            text += ' ';
        if (order.IsDropped(entry))
            text += kDroppedMark;
        text += IsElementEntry(entry) ? 'e' : 'd';
        text += char('0' + EntryNumber(entry));
        if (const std::optional<std::string_view> given = IsElementEntry(entry) ? std::nullopt
                                                                               : order.GivenText(EntryNumber(entry))) {
            text += kTextOpening;
            text += EncodeRuleText(*given);
            text += kTextClosing;
        }
    }
    return text;
}

bool ReadElementOrderText(std::string_view text, ElementOrder& order)
{
    std::vector<Piece> pieces;
    std::array<bool, kElementCount + kDelimiterCount> seen{};
    std::string_view rest = text;
    while (!rest.empty()) {
        if (rest.front() == ' ') {
            rest.remove_prefix(1);
            continue;
        }
        const std::optional<Piece> piece = ReadPiece(rest);
        // A piece must be followed by a space or the end of the line, so "e1e2" fails.
        if (!piece || seen[SlotOf(piece->entry)] || (!rest.empty() && rest.front() != ' '))
            return false;
        seen[SlotOf(piece->entry)] = true;
        pieces.push_back(*piece);
    }
    // Duplicates are already refused, so a full count means that no piece is absent.
    if (pieces.size() != seen.size())
        return false;

    // Reset clears old drops and texts but leaves the number position, which is why the copy
    // starts from order.
    ElementOrder read = order;
    read.Reset();
    CUIntArray entries;
    for (const Piece& piece : pieces) {
        entries.push_back(piece.entry);
        if (piece.dropped)
            read.MarkDeleted(piece.entry);
        else if (piece.text)
            read.SetDelimiterText(EntryNumber(piece.entry), piece.text->c_str());
    }
    read.SetEntries(entries);
    order = read;
    return true;
}
