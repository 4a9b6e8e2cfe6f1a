// The converted-list pass over a whole list, converting rows in parallel, set beside
// the same rules applied row after row in order.

#include "EngineFixtures.h"

#include "engine/ConvertList.h"

namespace {

struct Row {
    std::string path;
    std::string name;
    std::string outputPath = "old";
    std::string converted = "old";
    int writes = 0;
};

class Rows : public ConvertListRows {
public:
    explicit Rows(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    std::size_t Count() const override { return m_rows.size(); }
    std::string_view Path(std::size_t row) const override { return m_rows[row].path; }
    std::string_view Name(std::size_t row) const override { return m_rows[row].name; }
    void Converted(std::size_t row, std::string_view outputPath, std::string_view name) override
    {
        m_rows[row].outputPath = outputPath;
        m_rows[row].converted = name;
        ++m_rows[row].writes;
    }
    std::vector<Row> m_rows;
};

// Runs of rows in many folders, long enough for many tasks, and one folder's run that
// spans several tasks; every 997th name is too long for its element once the prefix
// is added, and one row may have no name.
std::vector<Row> MakeRows(std::size_t count, std::size_t emptyAt)
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i < count; ++i) {
        Row row;
        const std::size_t run = i >= 100'000 && i < 110'000 ? 100'000 : i / 700;
        row.path = "\\\x97\xB7\x8Ds\\" + std::to_string(run % 37) + "_" + std::to_string(run * 700 / 5000);
        row.name = i == emptyAt ? "" : "IMG_" + std::to_string(i) + "~\x83\x5C\x83\x45\x83\x8B.jpg";
        if (i % 997 == 0 && i != emptyAt)
            row.name = std::string(250, 'x') + ".jpg";
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rules applied one row after another, as the list was converted before.
struct Serial {
    std::vector<Row> rows;
    std::vector<CutRow> cut;
    std::string exported;
    std::size_t converted = 0;
};

Serial ConvertInOrder(const CNameAnalyzer& analyzer, const ElementOrder& order, const ConvertSettings& settings,
                      std::vector<Row> rows)
{
    Serial serial;
    SequenceNumbering numbering(settings.outMode == OutMode::Same);
    ConvertedRow converted;
    for (Row& row : rows) {
        const int number = numbering.next(row.path);
        if (ConvertRow(analyzer, order, settings, row.path, row.name, number, converted) == 0)
            break;
        if (!converted.fits()) {
            serial.cut.push_back({serial.converted, converted.cut});
            converted.outputPath = row.path;
        }
        row.outputPath = converted.fits() ? converted.outputPath : row.path;
        row.converted = converted.fits() ? std::string(FieldText(converted.out.name)) : row.name;
        row.writes = 1;
        AppendExportLine(converted, serial.exported);
        ++serial.converted;
    }
    serial.rows = std::move(rows);
    return serial;
}

struct PassCase : LabelledCase {
    ConvertSettings settings;
    std::size_t rows;
    std::size_t emptyAt;
};

ConvertSettings Rules(OutMode outMode)
{
    ConvertSettings settings;
    settings.useSeq = true;
    settings.digits = 4;
    settings.usePrefix = true;
    settings.prefixMode = PrefixMode::AllDirs;
    settings.markDelim = "_";
    settings.replaceMark = true;
    settings.replaceText = "-";
    settings.outMode = outMode;
    settings.outDir = "\\out";
    return settings;
}

class ConvertListPass : public testing::TestWithParam<PassCase> {};

TEST_P(ConvertListPass, GivesWhatConvertingRowAfterRowGives)
{
    const PassCase& c = GetParam();
    const CNameAnalyzer analyzer = DefaultAnalyzer();
    ElementOrder order;
    order.SetDelimiterText(2, "+");
    const std::vector<Row> input = MakeRows(c.rows, c.emptyAt);
    const Serial serial = ConvertInOrder(analyzer, order, c.settings, input);

    Rows rows(input);
    std::string exported;
    const ConvertListOutcome outcome = ConvertList(analyzer, order, c.settings, rows,
                                                   [&exported](std::string_view text) { exported += text; });
    EXPECT_EQ(outcome.converted, serial.converted);
    EXPECT_EQ(outcome.endedAtEmptyName, c.emptyAt < c.rows);
    EXPECT_EQ(outcome.cutRows, serial.cut);
    EXPECT_EQ(exported, serial.exported);
    for (std::size_t i = 0; i < c.rows; ++i) {
        // Each row is written once, or, past the end of the pass, not at all.
        ASSERT_EQ(rows.m_rows[i].writes, serial.rows[i].writes) << "row " << i;
        ASSERT_EQ(rows.m_rows[i].outputPath, serial.rows[i].outputPath) << "row " << i;
        ASSERT_EQ(rows.m_rows[i].converted, serial.rows[i].converted) << "row " << i;
    }

    // Without an export the rows come out the same.
    Rows again(input);
    EXPECT_EQ(ConvertList(analyzer, order, c.settings, again).cutRows, serial.cut);
    for (std::size_t i = 0; i < c.rows; ++i)
        ASSERT_EQ(again.m_rows[i].converted, serial.rows[i].converted) << "row " << i;
}

constexpr std::size_t kNone = std::size_t(-1);

INSTANTIATE_TEST_SUITE_P(Lists, ConvertListPass, testing::Values(
    PassCase{{"numbered_per_folder"}, Rules(OutMode::Same), 300000, kNone},
    PassCase{{"numbered_over_all_to_another_folder"}, Rules(OutMode::Other), 300000, kNone},
    PassCase{{"ended_by_a_row_without_a_name"}, Rules(OutMode::Same), 50000, 31337},
    PassCase{{"first_row_without_a_name"}, Rules(OutMode::Same), 10, 0},
    PassCase{{"empty_list"}, Rules(OutMode::Same), 0, kNone}),
    CaseLabel());

} // namespace
