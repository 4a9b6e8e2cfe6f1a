#include "engine/ConvertList.h"

#include "ParallelChunks.h"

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
    const std::size_t count = rows.Count();
    const bool byFolder = settings.outMode == OutMode::Same;
    const bool byDay = settings.useSeq && settings.seqPerDay;
    const bool byDate = settings.DatePrefix();
    // The numbers restart with each folder's run, each day's run, or both.
    const bool inRuns = byFolder || byDay;
    const auto startsRun = [&rows, byFolder, byDay](std::size_t row) {
        return row == 0 || (byFolder && rows.Path(row) != rows.Path(row - 1)) ||
               (byDay && rows.Date(row).DayKey() != rows.Date(row - 1).DayKey());
    };

    // The numbers follow from one cheap pass over the rows, on every core: where the
    // first row without a name ends the list, and, numbered in runs, where the last
    // run in each chunk of rows begins.
    const std::size_t chunkCount = (count + kChunkRows - 1) / kChunkRows;
    std::vector<std::size_t> firstEmpty(chunkCount, count);
    std::vector<std::size_t> lastRunStart(chunkCount, count);
    ForChunks(count, kChunkRows, [&](std::size_t begin, std::size_t end) {
        const std::size_t chunk = begin / kChunkRows;
        for (std::size_t row = begin; row < end; ++row) {
            if (rows.Name(row).empty()) {
                firstEmpty[chunk] = row;
                break;
            }
            if (inRuns && startsRun(row))
                lastRunStart[chunk] = row;
        }
    });
    const auto emptyChunk = std::find_if(firstEmpty.begin(), firstEmpty.end(), [count](std::size_t row) { return row < count; });
    const std::size_t listEnd = emptyChunk == firstEmpty.end() ? count : *emptyChunk;
    outcome.converted = listEnd;
    outcome.endedAtEmptyName = listEnd < count;
    // The first row of the run that is open when a chunk begins.
    std::vector<std::size_t> runAtChunk(chunkCount, 0);
    for (std::size_t chunk = 1; chunk < chunkCount; ++chunk)
        runAtChunk[chunk] = lastRunStart[chunk - 1] < count ? lastRunStart[chunk - 1] : runAtChunk[chunk - 1];

    std::vector<CutText> cut(listEnd, CutText::None);
    const bool exporting = bool(exportText);
    std::vector<CString> texts;
    for (std::size_t windowBegin = 0; windowBegin < listEnd; windowBegin += kExportWindowRows) {
        const std::size_t windowEnd = exporting ? std::min(listEnd, windowBegin + kExportWindowRows) : listEnd;
        // Each chunk of rows is one task and, when exporting, writes one text of its own,
        // so the lines come out in row order without a lock.
        const std::size_t chunks = (windowEnd - windowBegin + kChunkRows - 1) / kChunkRows;
        texts.assign(exporting ? chunks : 0, CString());
        const auto convertChunk = [&](std::size_t windowRow, std::size_t windowRowEnd) {
            ConvertedRow converted;
            const std::size_t chunk = windowRow / kChunkRows;
            const std::size_t begin = windowBegin + windowRow;
            const std::size_t end = windowBegin + windowRowEnd;
            std::size_t runStart = runAtChunk[begin / kChunkRows];
            for (std::size_t row = begin; row < end; ++row) {
                const std::string_view path = rows.Path(row);
                const std::string_view name = rows.Name(row);
                // Numbered in runs, the number restarts with each run.
                if (inRuns && startsRun(row))
                    runStart = row;
                const int number = int((inRuns ? row - runStart : row) + 1);
                ConvertRow(analyzer, order, settings, path, name, number, converted,
                           byDate ? rows.Date(row) : platform::PhotoDate{});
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
        // The same chunks go to the same threads as in the pass before, so that a row's
        // texts are replaced by the thread that made them: freeing into another
        // thread's arena takes that arena's lock, and at a million rows the threads
        // would queue for the locks.
        static thread_local ChunkAffinity sameThreads;
        ForChunks(windowEnd - windowBegin, kChunkRows, convertChunk, sameThreads);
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
