// The date-taken prefix: the texts a format makes of a date, and the whole-list pass
// naming rows by their dates, keeping back the rows without one.

#include "EngineFixtures.h"

#include "PhotoFiles.h"
#include "TestDir.h"

#include "engine/ConvertList.h"
#include "engine/PhotoDates.h"
#include "engine/RenamePlan.h"

#include <cstring>

namespace {

using platform::DateSource;
using platform::PhotoDate;

PhotoDate MakeDate(DateSource source, unsigned year, unsigned month, unsigned day, unsigned hour = 0,
                   unsigned minute = 0, unsigned second = 0, unsigned millisecond = 0)
{
    PhotoDate date;
    date.year = year;
    date.month = month;
    date.day = day;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    date.millisecond = millisecond;
    date.source = std::uint64_t(source);
    return date;
}

TEST(PhotoDateFormat, FieldsAreWrittenAndEverythingElseKept)
{
    const PhotoDate date = MakeDate(DateSource::Original, 2024, 5, 3, 14, 25, 1, 7);
    const struct {
        std::string format;
        std::string expected;
    } cases[] = {
        {std::string(kPhotoDatePresets[0]), "20240503_142501"},
        {std::string(kPhotoDatePresets[1]), "20240503_142501_007"},
        {std::string(kPhotoDatePresets[2]), "2024-05-03"},
        {std::string(kPhotoDatePresets[3]), Sjis("2024年05月03日")},
        {"%%Y is %Y", "%Y is 2024"},
        {"100% %q%", "100% %q%"},                  // not fields: kept as typed
        {Sjis("ソ%H表%M"), Sjis("ソ14表25")},     // trail bytes of "\" stay with their lead bytes
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatPhotoDate(c.format, date), c.expected);
    }
    EXPECT_EQ(FormatPhotoDate("%Y%m%d", MakeDate(DateSource::Original, 987, 1, 2)), "09870102");
}

class DatedRows : public ConvertListRows {
public:
    struct Row {
        std::string name;
        PhotoDate date;
        std::string converted = {};
    };
    explicit DatedRows(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    std::size_t Count() const override { return m_rows.size(); }
    std::string_view Path(std::size_t) const override { return {}; }
    std::string_view Name(std::size_t row) const override { return m_rows[row].name; }
    void Converted(std::size_t row, std::string_view, std::string_view name) override { m_rows[row].converted = name; }
    PhotoDate Date(std::size_t row) const override { return m_rows[row].date; }
    std::vector<Row> m_rows;
};

// A row named by its file's time keeps its name once the fallback is switched off;
// a row with no date at all keeps it always; both say so as NoDate.
TEST(PhotoDatePrefix, RowsAreNamedByTheirDatesAndTheUndatedKeepTheirNames)
{
    ConvertSettings settings;
    settings.usePrefix = true;
    settings.prefixMode = PrefixMode::PhotoDate;
    settings.dateFormat = "%Y%m%d_";
    const auto rows = [] {
        return DatedRows({{"a.jpg", MakeDate(DateSource::Original, 2024, 5, 3)},
                          {"b.jpg", MakeDate(DateSource::FileTime, 2023, 1, 2)},
                          {"c.jpg", MakeDate(DateSource::None, 0, 0, 0)},
                          {"d.jpg", MakeDate(DateSource::Changed, 2025, 12, 31)}});
    };
    const CNameAnalyzer analyzer = DefaultAnalyzer();
    const ElementOrder order;
    for (const bool fallback : {true, false}) {
        SCOPED_TRACE(fallback ? "with the fallback" : "without it");
        settings.dateFallback = fallback;
        DatedRows list = rows();
        const ConvertListOutcome outcome = ConvertList(analyzer, order, settings, list);
        std::vector<std::string> names;
        for (const auto& row : list.m_rows)
            names.push_back(row.converted);
        std::vector<CutRow> kept{{2, CutText::NoDate}};
        if (!fallback)
            kept.insert(kept.begin(), {1, CutText::NoDate});
        EXPECT_EQ(outcome.cutRows, kept);
        EXPECT_EQ(names, (std::vector<std::string>{"20240503_a.jpg", fallback ? "20230102_b.jpg" : "b.jpg", "c.jpg",
                                                   "20251231_d.jpg"}));
    }
    // Another prefix mode reads no date and keeps back no row.
    settings.prefixMode = PrefixMode::Custom;
    settings.prefixText = "P";
    DatedRows list = rows();
    EXPECT_TRUE(ConvertList(analyzer, order, settings, list).cutRows.empty());
    EXPECT_EQ(list.m_rows[2].converted, "Pc.jpg");
}

// Equal dates keep the order they had, and rows without a date go last, in their
// order; a file's time counts as a date.
TEST(PhotoDateOrder, IsStableAndPutsTheUndatedLast)
{
    const std::vector<PhotoDate> dates = {
        MakeDate(DateSource::Original, 2024, 5, 3, 12),   // 0
        MakeDate(DateSource::None, 0, 0, 0),              // 1
        MakeDate(DateSource::Original, 2024, 5, 3, 9),    // 2
        MakeDate(DateSource::FileTime, 2024, 5, 3, 12),   // 3: the same moment as 0
        MakeDate(DateSource::Unread, 0, 0, 0),            // 4
        MakeDate(DateSource::Changed, 2024, 5, 3, 12, 0, 0, 1), // 5
        MakeDate(DateSource::Original, 2024, 5, 3, 12),   // 6: the same moment as 0
    };
    EXPECT_EQ(DateOrder(dates), (std::vector<std::size_t>{2, 0, 3, 6, 5, 1, 4}));
}

// The numbers restart on each new day taken, also between two shots a second apart
// across midnight; without the switch one numbering runs over the days.
TEST(PhotoDateNumbering, RestartsOnEachNewDay)
{
    const auto at = [](unsigned day, unsigned hour, unsigned minute, unsigned second) {
        return MakeDate(DateSource::Original, 2024, 5, day, hour, minute, second);
    };
    ConvertSettings settings;
    settings.useSeq = true;
    settings.digits = 1;
    settings.seqPerDay = true;
    settings.outMode = OutMode::Other;
    const CNameAnalyzer analyzer = DefaultAnalyzer();
    const ElementOrder order;
    DatedRows list({{"a.jpg", at(3, 23, 59, 58)},
                    {"b.jpg", at(3, 23, 59, 59)},
                    {"c.jpg", at(4, 0, 0, 0)},
                    {"d.jpg", at(4, 8, 0, 0)},
                    {"e.jpg", at(5, 0, 0, 0)}});
    ConvertList(analyzer, order, settings, list);
    std::vector<std::string> names;
    for (const auto& row : list.m_rows)
        names.push_back(row.converted);
    EXPECT_EQ(names, (std::vector<std::string>{"1 a.jpg", "2 b.jpg", "1 c.jpg", "2 d.jpg", "1 e.jpg"}));

    settings.seqPerDay = false;
    ConvertList(analyzer, order, settings, list);
    EXPECT_EQ(list.m_rows[4].converted, "5 e.jpg");
}

// Each row gets its own file's date when many tasks read at once: photos of many
// dates in two folders, and files without a date among them.
TEST(PhotoDateReading, EveryRowGetsItsOwnFilesDateOnEveryCore)
{
    LocalZone zone("JST-9");
    TestDir dir;
    dir.folder("sub");
    std::vector<ListRow> rows;
    for (int i = 0; i < 400; ++i) {
        const std::string folder = i % 2 ? "sub" : "";
        const std::string name = "p" + std::to_string(i) + ".jpg";
        const std::string native = folder.empty() ? dir.path(name) : dir.path(folder + "/" + name);
        if (i % 7 == 0) {
            dir.file(folder.empty() ? name : folder + "/" + name, "no photo");
        } else {
            char taken[20];
            std::snprintf(taken, sizeof taken, "2024:%02d:%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
            WritePhoto(native, {{"Exif.Photo.DateTimeOriginal", taken}});
        }
        rows.push_back({folder.empty() ? "" : "\\" + folder, name, "", ""});
    }
    const std::vector<PhotoDate> dates = ReadPhotoDates(dir.path(), rows, false);
    ASSERT_EQ(dates.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][kCurrentName]);
        const PhotoDate alone = platform::readPhotoDate(PathBelowTarget(dir.path(), rows[i][kCurrentPath],
                                                                          rows[i][kCurrentName]), false);
        EXPECT_EQ(std::memcmp(&dates[i], &alone, sizeof alone), 0);
        EXPECT_EQ(dates[i].Known(), i % 7 != 0);
        if (dates[i].Known()) {
            EXPECT_EQ(dates[i].minute, i % 60);
        }
    }
}

} // namespace
