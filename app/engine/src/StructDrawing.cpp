#include "engine/ComposeName.h"
#include "engine/ElementOrder.h"
#include "engine/NameAnalyzer.h"

#include <iterator>

namespace {

constexpr int kElementColours = int(std::size(palette::kElement));

void DrawPiece(DrawSurface& dc, std::string_view text, Rgb textColor, Rgb background)
{
    if (!text.empty())
        dc.drawSegment(text, textColor, background);
}

void DrawExtension(DrawSurface& dc, const NameRecord& rec)
{
    const std::string_view ext = FieldText(rec.ext);
    if (!ext.empty())
        dc.drawSegment(CString(".").append(ext), palette::kExtensionText, palette::kWhite);
}

void DrawSequence(DrawSurface& dc, const NameRecord& rec, SeqSide side)
{
    DrawPiece(dc, SequenceText(rec, side).text(), palette::kSequenceText, palette::kWhite);
}

} // namespace

void CNameAnalyzer::DrawParsed(DrawSurface* dc, const NameRecord& rec) const
{
    if (!dc)
        return;
    // In parse order every element keeps the colour of its number.
    DrawPiece(*dc, FieldText(rec.elements[0]), palette::kBlack, palette::kElement[0]);
    for (int i = 0; i < kDelimiterCount; ++i) {
        DrawPiece(*dc, DelimiterText(rec, i), palette::kBlack, palette::kDelimiter);
        DrawPiece(*dc, FieldText(rec.elements[i + 1]), palette::kBlack, palette::kElement[i + 1]);
    }
    DrawExtension(*dc, rec);
}

void CNameAnalyzer::DrawComposed(DrawSurface* dc, const NameRecord& rec, const CUIntArray& list) const
{
    if (!dc)
        return;
    DrawSequence(*dc, rec, SeqSide::Front);
    DrawPiece(*dc, FieldText(rec.prefix), palette::kPrefixText, palette::kPrefixBackground);
    // In entry order the colours follow the position among the elements, so whichever
    // element comes first gets the first colour. A list holds eight elements; the
    // modulo only keeps a malformed one inside the palette.
    int elementIndex = 0;
    for (const std::uint32_t entry : list) {
        if (IsElementEntry(entry))
            DrawPiece(*dc, EntryText(rec, entry), palette::kBlack, palette::kElement[elementIndex++ % kElementColours]);
        else
            DrawPiece(*dc, EntryText(rec, entry), palette::kBlack, palette::kDelimiter);
    }
    DrawSequence(*dc, rec, SeqSide::Behind);
    DrawExtension(*dc, rec);
}
