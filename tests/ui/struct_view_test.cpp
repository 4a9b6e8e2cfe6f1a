#include "Fonts.h"
#include "QtText.h"
#include "StructView.h"

#include "engine/DrawSurface.h"
#include "engine/ElementOrder.h"
#include "engine/NameRecord.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kLeft = 5;
constexpr int kTop = 3;

struct Segment {
    std::string_view text;
    Rgb background;
    Rgb textColor;
};

QColor ToColor(Rgb rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Glyphs are smoothed, and a thin one like "_" may have no pixel of the full text
// colour; a pixel of text lies at least a third of the way from the background to it.
bool IsText(const QColor& pixel, const Segment& segment)
{
    const QColor background = ToColor(segment.background);
    return 3 * Distance(pixel, background) >= Distance(ToColor(segment.textColor), background);
}

// Paints view as the screen would get it.
QImage Shown(CStructView& view)
{
    view.resize(320, 22);
    view.InitBuffer();
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Checks that the segments lie one after the other from x = 5 with their tops at
// y = 3: each cell's top row in its background colour, its text in its own colour
// somewhere inside, and white around the line.
void ExpectLine(const QImage& image, const std::vector<Segment>& segments)
{
    const QFontMetrics metrics(PreviewFont());
    EXPECT_EQ(image.pixelColor(kLeft - 1, kTop), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(kLeft, kTop - 1), QColor(Qt::white));
    int x = kLeft;
    for (const Segment& segment : segments) {
        SCOPED_TRACE(std::string(segment.text));
        const int width = metrics.horizontalAdvance(qttext::toQString(segment.text));
        ASSERT_GT(width, 0);
        for (const int at : {x, x + width / 2, x + width - 1})
            EXPECT_EQ(image.pixelColor(at, kTop), ToColor(segment.background)) << "x = " << at;
        bool textSeen = false;
        for (int px = x; px < x + width && !textSeen; ++px) {
            for (int py = kTop; py < kTop + metrics.height() && !textSeen; ++py)
                textSeen = IsText(image.pixelColor(px, py), segment);
        }
        EXPECT_TRUE(textSeen);
        x += width;
    }
    EXPECT_EQ(image.pixelColor(x + 1, kTop), QColor(Qt::white));
}

NameRecord PhotoRecord()
{
    NameRecord rec{};
    CopyField(rec.name, "photo_001.jpg");
    return rec;
}

TEST(StructView, DrawsAParseInElementColoursFromTheLeftEdge)
{
    CStructView view;
    view.SetDelimiters("_ -.~()@#*");
    NameRecord rec = PhotoRecord();
    ASSERT_EQ(view.Parse(rec), 1);
    view.SetRecord(rec, nullptr);

    ExpectLine(Shown(view), {{"photo", palette::kElement[0], palette::kBlack},
                             {"_", palette::kDelimiter, palette::kBlack},
                             {"001", palette::kElement[1], palette::kBlack},
                             {".jpg", palette::kWhite, palette::kExtensionText}});
}

TEST(StructView, DrawsAConvertedNameWhenGivenAnEntryList)
{
    CStructView view;
    view.SetDelimiters("_*");
    NameRecord rec = PhotoRecord();
    ASSERT_EQ(view.Parse(rec), 1);
    CopyField(rec.prefix, "P");
    rec.seqFormat = 3;

    view.SetRecord(rec, &ElementOrder::DefaultOrder());
    ExpectLine(Shown(view), {{"000 ", palette::kWhite, palette::kSequenceText},
                             {"P", palette::kPrefixBackground, palette::kPrefixText},
                             {"photo", palette::kElement[0], palette::kBlack},
                             {"_", palette::kDelimiter, palette::kBlack},
                             {"001", palette::kElement[1], palette::kBlack},
                             {".jpg", palette::kWhite, palette::kExtensionText}});

    // Without the list the same record is a parse again: no number, no prefix.
    view.SetRecord(rec, nullptr);
    EXPECT_EQ(Shown(view).pixelColor(kLeft, kTop), ToColor(palette::kElement[0]));
}

TEST(StructView, StaysWhiteWithAnEmptyRecordAndCutsALongName)
{
    CStructView view;
    EXPECT_EQ(Shown(view).pixelColor(kLeft + 10, kTop), QColor(Qt::white));

    view.SetDelimiters("*");
    NameRecord rec{};
    CopyField(rec.name, std::string(200, 'w'));
    ASSERT_NE(view.Parse(rec), 0);
    view.SetRecord(rec, nullptr);
    const QImage image = Shown(view);
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.pixelColor(319, kTop), ToColor(palette::kElement[0]));
}

} // namespace
