#include "engine/RowsFromWalk.h"

#include "ListMemory.h"
#include "ParallelChunks.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

constexpr std::size_t kChunkRows = 16384;

// What a line of the walk's list is, packed into 16 bits so that the one serial pass
// reads two bytes a line instead of each line's text.
constexpr std::uint16_t kFolderBit = 1;
constexpr std::size_t kMaxLevel = std::numeric_limits<std::uint16_t>::max() >> 1;

std::uint16_t LineCode(const CString& line)
{
    const std::size_t level = std::min(line.find_first_not_of('\t'), line.size());
    const bool folder = level < line.size() && line[level] == '*';
    return std::uint16_t(std::min(level, kMaxLevel) << 1 | (folder ? kFolderBit : 0));
}

std::size_t LevelOf(std::uint16_t code)
{
    return code >> 1;
}

// A run of file lines that lie in one folder.
struct Segment {
    std::size_t firstLine;
    std::size_t lines;
    std::size_t path;  // index into the paths
    std::size_t first; // the run's first row
};

// Runs body for each index, a chunk of them per task, and waits.
template <typename Body>
void ForEach(std::size_t count, const Body& body)
{
    ForChunks(count, kChunkRows, [&body](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i)
            body(i);
    });
}

} // namespace

WalkRows RowsFromWalk(CStringArray& list, std::vector<ListRow> room, std::span<const platform::NameForm> forms)
{
    std::vector<std::uint16_t> codes(list.size());
    ForEach(list.size(), [&](std::size_t i) { codes[i] = LineCode(list[i]); });

    // The folder stack is kept as the current path it spells and the length that path
    // had below each level; a line shallower than the stack ends the folders below
    // its level, whatever the line is.
    CStringArray paths;
    std::vector<Segment> segments;
    CString folderPath;
    std::vector<std::size_t> levelEnds;
    bool pathChanged = true;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::size_t kept = std::min(LevelOf(codes[i]), levelEnds.size());
        if (kept < levelEnds.size()) {
            levelEnds.resize(kept);
            folderPath.resize(kept == 0 ? 0 : levelEnds.back());
            pathChanged = true;
        }
        if (codes[i] & kFolderBit) {
            folderPath += '\\';
            folderPath.append(std::string_view(list[i]).substr(LevelOf(codes[i]) + 1));
            levelEnds.push_back(folderPath.size());
            pathChanged = true;
            continue;
        }
        // Only a folder line or a shallower line ends a run of files.
        if (pathChanged) {
            paths.push_back(folderPath);
            segments.push_back({i, 0, paths.size() - 1, 0});
            pathChanged = false;
        }
        ++segments.back().lines;
    }

    // The runs of one folder keep the order the walk gave them.
    std::stable_sort(segments.begin(), segments.end(),
                     [&paths](const Segment& a, const Segment& b) { return paths[a.path] < paths[b.path]; });
    WalkRows result;
    std::size_t rowCount = 0;
    for (Segment& segment : segments) {
        segment.first = rowCount;
        rowCount += segment.lines;
        if (result.folders.empty() || result.folders.back() != paths[segment.path])
            result.folders.push_back(paths[segment.path]);
    }

    result.rows = listmemory::EmptyRows(rowCount, std::move(room));
    // In chunks of rows rather than of runs, so that one large folder is shared out too.
    ForChunks(rowCount, kChunkRows, [&](std::size_t begin, std::size_t end) {
        auto segment = std::upper_bound(segments.begin(), segments.end(), begin,
                                        [](std::size_t row, const Segment& s) { return row < s.first; });
        --segment;
        for (std::size_t r = begin; r != end; ++r) {
            while (r >= segment->first + segment->lines)
                ++segment;
            const std::size_t line = segment->firstLine + (r - segment->first);
            ListRow& row = result.rows[r];
            // A copy made to measure: assigning into the empty text would reserve room
            // to grow, up to half as much again.
            row[kCurrentPath] = CString(paths[segment->path]);
            // The line becomes the row's name: no copy, no allocation.
            row[kCurrentName] = std::move(list[line]);
            row[kCurrentName].erase(0, LevelOf(codes[line]));
            row.form = line < forms.size() ? forms[line] : platform::NameForm::Windows;
        }
    });
    return result;
}

void FreeTexts(std::span<ListRow> rows)
{
    ForEach(rows.size(), [&](std::size_t i) {
        for (CString& text : rows[i])
            CString().swap(text);
        rows[i].form = platform::NameForm::Windows;
    });
}

void KeepListedFiles(WalkRows& walked, const std::unordered_set<CString>& files)
{
    CString key;
    std::erase_if(walked.rows, [&](const ListRow& row) {
        key.assign(row[kCurrentPath]).append(1, '\\').append(row[kCurrentName]);
        return !files.contains(key);
    });
    walked.folders.clear();
    for (const ListRow& row : walked.rows) {
        if (walked.folders.empty() || walked.folders.back() != row[kCurrentPath])
            walked.folders.push_back(row[kCurrentPath]);
    }
}
