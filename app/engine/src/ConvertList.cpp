#include "engine/ConvertList.h"

#include "platform/handoff.h"

#include <tbb/parallel_for.h>

#include <algorithm>

namespace {

// Rows a task converts at a time: enough that a task's set-up (its working records)
// costs nothing per row, few enough that every core gets work at 100,000 rows.
constexpr std::size_t kChunkRows = 2048;
// The rows whose name.csv lines are held at once while exporting.
constexpr std::size_t kExportWindowRows = 64 * kChunkRows;

} // namespace

ConvertListOutcome ConvertList(const CNameAnalyzer& analyzer, const ElementOrder& order,
                               const ConvertSettings& settings, ConvertListRows& rows,
                               const std::function<void(std::string_view)>& exportText)
{
    ConvertListOutcome outcome;
    // The one pass in order: where the first row without a name ends the list, and
    // each row's number, which restarts with each folder's run.
    const std::size_t count = rows.Count();
    std::vector<std::int32_t> numbers;
    numbers.reserve(count);
    SequenceNumbering numbering(settings.outMode == OutMode::Same);
    for (std::size_t row = 0; row < count && !rows.Name(row).empty(); ++row)
        numbers.push_back(numbering.next(rows.Path(row)));
    outcome.converted = numbers.size();
    outcome.endedAtEmptyName = numbers.size() < count;

    std::vector<CutText> cut(numbers.size(), CutText::None);
    const bool exporting = bool(exportText);
    std::vector<CString> texts;
    for (std::size_t windowBegin = 0; windowBegin < numbers.size(); windowBegin += kExportWindowRows) {
        const std::size_t windowEnd =
            exporting ? std::min(numbers.size(), windowBegin + kExportWindowRows) : numbers.size();
        // Each chunk of rows is one task and, when exporting, writes one text of its own,
        // so the lines come out in row order without a lock.
        const std::size_t chunks = (windowEnd - windowBegin + kChunkRows - 1) / kChunkRows;
        texts.assign(exporting ? chunks : 0, CString());
        const auto convertChunk = [&](std::size_t chunk) {
            ConvertedRow converted;
            const std::size_t begin = windowBegin + chunk * kChunkRows;
            const std::size_t end = std::min(windowEnd, begin + kChunkRows);
            for (std::size_t row = begin; row < end; ++row) {
                const std::string_view path = rows.Path(row);
                const std::string_view name = rows.Name(row);
                ConvertRow(analyzer, order, settings, path, name, numbers[row], converted);
                if (converted.fits()) {
                    rows.Converted(row, converted.outputPath, FieldText(converted.out.name));
                } else {
                    cut[row] = converted.cut;
                    converted.outputPath.assign(path);
                    rows.Converted(row, path, name);
                }
                if (exporting)
                    AppendExportLine(converted, texts[chunk]);
            }
        };
        tbb::parallel_for(std::size_t(0), chunks, handoff::Handed(convertChunk, &rows));
        handoff::Acquire(&rows);
        for (const CString& text : texts)
            exportText(text);
        if (!exporting)
            break;
    }
    for (std::size_t row = 0; row < cut.size(); ++row) {
        if (cut[row] != CutText::None)
            outcome.cutRows.push_back({row, cut[row]});
    }
    return outcome;
}
