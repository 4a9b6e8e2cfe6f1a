// The converted-list pass over a whole list, which numbers the rows in one pass and
// converts them in parallel chunks, against the same rows converted one after
// another into fresh objects.
//
// Input: a first line of control bytes (how often the rows are repeated, so that a
// list spans several chunks; switches; the digit count), the specified delimiter
// string, the replacement text, the output folder, then one row per line: its
// current path, a tab, its name.
//
// Checked: the pass stops at the first row without a name; every row before it is
// reported once, with the output path and name its own conversion gives, or, when a
// text did not fit, with its current path and name and its place in the cut rows;
// no other row is reported; and the name.csv text is the rows' lines in row order.

#include "FuzzCheck.h"

#include "engine/ConvertList.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxRows = 5000;

// A list's texts come from the file system and hold no zero byte. (A name that began
// with one would read as empty to the parse but not to the pass, which takes only an
// empty text as the end of the list.)
std::string WithoutZeros(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), '\0', '_');
    return out;
}

struct Row {
    std::string path;
    std::string name;
    int reports = 0;
    std::string outputPath;
    std::string converted;
};

class Rows : public ConvertListRows {
public:
    std::vector<Row> m_rows;

    std::size_t Count() const override { return m_rows.size(); }
    std::string_view Path(std::size_t row) const override { return m_rows[row].path; }
    std::string_view Name(std::size_t row) const override { return m_rows[row].name; }
    // Each row is reported from one task only, so its own slot needs no lock.
    void Converted(std::size_t row, std::string_view outputPath, std::string_view name) override
    {
        Row& r = m_rows[row];
        ++r.reports;
        r.outputPath = outputPath;
        r.converted = name;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto lines = SplitLines(InputText(data, size), 64);
    const std::string_view control = lines[0];
    const auto byte = [&](std::size_t i) { return i < control.size() ? static_cast<unsigned char>(control[i]) : 0; };
    ConvertSettings settings;
    const std::size_t repeats = 1 + byte(0);
    const unsigned switches = byte(1);
    settings.useSeq = switches & 1;
    settings.outMode = switches & 2 ? OutMode::Other : OutMode::Same;
    settings.usePrefix = switches & 4;
    settings.prefixMode = static_cast<PrefixMode>(switches / 8 % 4 - 1);
    settings.replaceMark = switches & 32;
    const bool exporting = switches & 64;
    settings.digits = static_cast<signed char>(byte(2));
    const auto line = [&](std::size_t i) { return i < lines.size() ? std::string(lines[i]) : std::string(); };
    settings.markDelim = line(1);
    settings.replaceText = line(2);
    settings.outDir = line(3);
    settings.prefixText = line(3);

    Rows rows;
    for (std::size_t r = 0; r < repeats && rows.m_rows.size() < kMaxRows; ++r) {
        for (std::size_t i = 4; i < lines.size() && rows.m_rows.size() < kMaxRows; ++i) {
            const std::size_t tab = lines[i].find('\t');
            Row row;
            row.path = WithoutZeros(lines[i].substr(0, tab));
            row.name = tab == std::string_view::npos ? std::string() : WithoutZeros(lines[i].substr(tab + 1));
            rows.m_rows.push_back(row);
        }
    }

    CNameAnalyzer analyzer;
    analyzer.SetDelimiters("_ -.~()@#*");
    const ElementOrder order;
    std::string exported;
    const ConvertListOutcome outcome = exporting
        ? ConvertList(analyzer, order, settings, rows, [&](std::string_view text) { exported += text; })
        : ConvertList(analyzer, order, settings, rows);

    std::size_t end = 0;
    while (end < rows.m_rows.size() && !rows.m_rows[end].name.empty())
        ++end;
    FUZZ_CHECK(outcome.converted == end && outcome.endedAtEmptyName == (end < rows.m_rows.size()));

    SequenceNumbering numbering(settings.outMode == OutMode::Same);
    std::vector<CutRow> cutRows;
    std::string expectedExport;
    for (std::size_t i = 0; i < rows.m_rows.size(); ++i) {
        const Row& row = rows.m_rows[i];
        if (i >= end) {
            FUZZ_CHECK(row.reports == 0);
            continue;
        }
        ConvertedRow fresh;
        ConvertRow(analyzer, order, settings, row.path, row.name, numbering.next(row.path), fresh);
        FUZZ_CHECK(row.reports == 1);
        if (fresh.fits()) {
            FUZZ_CHECK(row.outputPath == fresh.outputPath && row.converted == FieldText(fresh.out.name));
        } else {
            FUZZ_CHECK(row.outputPath == row.path && row.converted == row.name);
            cutRows.push_back({i, fresh.cut});
            fresh.outputPath = row.path;
        }
        AppendExportLine(fresh, expectedExport);
    }
    FUZZ_CHECK(outcome.cutRows == cutRows);
    FUZZ_CHECK(exported == (exporting ? expectedExport : std::string()));
    return 0;
}
