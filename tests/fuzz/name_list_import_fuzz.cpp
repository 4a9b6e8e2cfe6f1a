// name.csv read back, over any text a spreadsheet or an editor might have left.
//
// Input: the file's bytes, read against a list of four rows (two in the target
// folder, two in a subfolder, one of them with a double-byte name) under the default
// rules.
//
// Checked: every line is either taken or named once with its number, in line order;
// a taken line names the row of its number, and its name is one safe file name; and
// the export's own lines of the same rows are taken whole, each giving its row's own
// name.

#include "FuzzCheck.h"

#include "engine/ConvertList.h"
#include "engine/NameListImport.h"

#include "platform/filemove.h"

#include <string>
#include <vector>

namespace {

const std::vector<ListRow> kRows = {
    {"", "a_1.jpg", "", ""},
    {"", "b-2.txt", "", ""},
    {"\\Sub", "\x83\x5C\x95\x5C_3.jpg", "", ""}, // ソ表, trail bytes "\"
    {"\\Sub", "d.jpg", "", ""},
};

class Rows : public ConvertListRows {
public:
    std::vector<std::string> names;
    std::size_t Count() const override { return kRows.size(); }
    std::string_view Path(std::size_t row) const override { return kRows[row][kCurrentPath]; }
    std::string_view Name(std::size_t row) const override { return kRows[row][kCurrentName]; }
    void Converted(std::size_t, std::string_view, std::string_view) override {}
};

std::size_t LineCount(std::string_view text)
{
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = InputText(data, size);
    CNameAnalyzer analyzer;
    analyzer.SetDelimiters("_ -.~()@#*");
    const ElementOrder order;
    const ConvertSettings settings;

    const NameListImport imported = ImportNameList(text, analyzer, order, settings, kRows);
    std::vector<int> seen(LineCount(text) + 1, 0);
    std::size_t previousLine = 0;
    for (const ImportLineProblem& problem : imported.problems) {
        FUZZ_CHECK(problem.line >= 1 && problem.line < seen.size());
        FUZZ_CHECK(problem.line > previousLine);
        previousLine = problem.line;
        ++seen[problem.line];
    }
    for (const ImportedName& name : imported.names) {
        FUZZ_CHECK(name.row < kRows.size());
        FUZZ_CHECK(name.row + 1 < seen.size());
        FUZZ_CHECK(++seen[name.row + 1] == 1);
        FUZZ_CHECK(platform::isSafeFileName(name.name));
    }

    // The rows' own export is taken line for line, whatever the input was.
    std::string exported;
    Rows rows;
    ConvertList(analyzer, order, settings, rows, [&](std::string_view piece) { exported.append(piece); });
    const NameListImport again = ImportNameList(exported, analyzer, order, settings, kRows);
    FUZZ_CHECK(again.problems.empty());
    FUZZ_CHECK(again.names.size() == kRows.size());
    for (std::size_t row = 0; row < kRows.size(); ++row)
        FUZZ_CHECK(again.names[row].row == row && again.names[row].name == kRows[row][kCurrentName]);
    return 0;
}
