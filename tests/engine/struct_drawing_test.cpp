/*
 * Checks what the name views paint by recording each draw call as a segment of text with its two
 * colours. One path draws a parsed name directly; the other first runs ConvertRecord and draws the
 * composed result with the entries of the order. Both end in a list of segments, compared in
 * drawing order with lists built by the small helpers named after the kinds of piece.
 */
#include "EngineFixtures.h"

#include "engine/Conversion.h"

#include <ostream>

namespace {

struct Segment {
    std::string text;
    Rgb textColor;
    Rgb background;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Segment.
// Without it a failed comparison would not show the text and colours readably.
void PrintTo(const Segment& s, std::ostream* os)
{
    // The casts print the channels as numbers even if their type is a character type.
    const auto rgb = [os](Rgb c) { *os << int(c.r) << "," << int(c.g) << "," << int(c.b); };
    *os << "\"" << s.text << "\" text ";
    rgb(s.textColor);
    *os << " on ";
    rgb(s.background);
}

class RecordingSurface : public DrawSurface {
public:
    void drawSegment(std::string_view text, Rgb textColor, Rgb background) override
    {
        // Copies the text, because the view need not stay valid after the call returns.
        segments.push_back({CString(text), textColor, background});
    }
    std::vector<Segment> segments;
};

// The colour is an index from 0, so element 1 has colour 0.
Segment Element(std::string text, int colour) { return {std::move(text), palette::kBlack, palette::kElement[colour]}; }
Segment Delimiter(std::string text) { return {std::move(text), palette::kBlack, palette::kDelimiter}; }
Segment Extension(std::string text) { return {std::move(text), palette::kExtensionText, palette::kWhite}; }
Segment Number(std::string text) { return {std::move(text), palette::kSequenceText, palette::kWhite}; }
Segment Prefix(std::string text) { return {std::move(text), palette::kPrefixText, palette::kPrefixBackground}; }

std::vector<Segment> DrawParsed(const NameRecord& rec)
{
    RecordingSurface surface;
    DefaultAnalyzer().DrawParsed(&surface, rec);
    return surface.segments;
}

TEST(DrawParsed, ElementsKeepTheColourOfTheirNumber)
{
    EXPECT_EQ(DrawParsed(Parsed("photo_001.jpg")),
              (std::vector<Segment>{Element("photo", 0), Delimiter("_"), Element("001", 1), Extension(".jpg")}));
    // The mark is taken as one delimiter of two characters, while the single hyphen still
    // separates b from c.
    EXPECT_EQ(DrawParsed(Parsed("a--b-c", "--")),
              (std::vector<Segment>{Element("a", 0), Delimiter("--"), Element("b", 1), Delimiter("-"), Element("c", 2)}));
    // Empty elements take no room and are not drawn, but still own their colour.
    EXPECT_EQ(DrawParsed(Parsed("_a_b_c_d_e_f")),
              (std::vector<Segment>{Delimiter("_"), Element("a", 1), Delimiter("_"), Element("b", 2), Delimiter("_"),
                                    Element("c", 3), Delimiter("_"), Element("d", 4), Delimiter("_"), Element("e", 5),
                                    Delimiter("_"), Element("f", 6)}));
    EXPECT_TRUE(DrawParsed(NameRecord{}).empty()) << "a view with nothing analysed stays white";
}

// The result preview as the conversion pass feeds it: number 0, entries of the order.
std::vector<Segment> DrawConverted(std::string_view name, std::string_view mark, const ConvertSettings& settings,
                                   const ElementOrder& order)
{
    NameRecord out{};
    // The folder \Sub is there for the subfolder prefix, which shows it without the backslash.
    ConvertRecord(out, Parsed(name, mark, "\\Sub"), order, settings);
    RecordingSurface surface;
    CNameAnalyzer().DrawComposed(&surface, out, order.entries());
    return surface.segments;
}

TEST(DrawComposed, NumberPrefixPiecesAndExtensionInTheComposersFrame)
{
    // Three digits turn number 0 into 000. The space between number and name belongs to the
    // number's segment, so it changes sides with the number, which stays before the extension when
    // it is behind.
    ConvertSettings settings;
    settings.useSeq = true;
    settings.digits = 3;
    ElementOrder order;
    EXPECT_EQ(DrawConverted("photo_001.jpg", "", settings, order),
              (std::vector<Segment>{Number("000 "), Element("photo", 0), Delimiter("_"), Element("001", 1), Extension(".jpg")}));

    order.SetSeqPosition(SeqPosition::Behind);
    EXPECT_EQ(DrawConverted("photo_001.jpg", "", settings, order),
              (std::vector<Segment>{Element("photo", 0), Delimiter("_"), Element("001", 1), Number(" 000"), Extension(".jpg")}));

    // A replacement by nothing draws the elements around the mark side by side.
    ConvertSettings prefixed;
    // The replacement text is left at its default, so the mark yields no segment at all, not an
    // empty one.
    prefixed.usePrefix = true;
    prefixed.prefixMode = PrefixMode::SubDir;
    prefixed.replaceMark = true;
    EXPECT_EQ(DrawConverted("x--y", "--", prefixed, ElementOrder()),
              (std::vector<Segment>{Prefix("Sub"), Element("x", 0), Element("y", 1)}));
}

TEST(DrawComposed, ColoursFollowThePositionAmongTheElements)
{
    ElementOrder order;
    // The order begins c, d2, a, d1, b. With a dropped, c is at position 0 and takes colour 0,
    // while a still counts as position 1, so b gets colour 2. Both delimiters around the dropped
    // element are still drawn.
    order.SetEntries({3, 512, 1, 256, 2, 768, 4, 1024, 5, 1280, 6, 1536, 7, 1792, 8});
    order.MarkDeleted(1);
    EXPECT_EQ(DrawConverted("a_b_c", "", ConvertSettings(), order),
              (std::vector<Segment>{Element("c", 0), Delimiter("_"), Delimiter("_"), Element("b", 2)}));
    // The parsed name gives a, _, b, _, c, so index 4 is c.
    EXPECT_EQ(DrawParsed(Parsed("a_b_c"))[4], Element("c", 2)) << "the parse view keeps the element's own colour";
}

// There is nothing to compare: the test passes when both calls return without touching the null
// surface.
TEST(Drawing, NoSurfaceDrawsNothing)
{
    const NameRecord rec = Parsed("photo_001.jpg");
    DefaultAnalyzer().DrawParsed(nullptr, rec);
    DefaultAnalyzer().DrawComposed(nullptr, rec, ElementOrder::DefaultOrder());
}

} // namespace
