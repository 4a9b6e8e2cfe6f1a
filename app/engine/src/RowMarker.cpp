#include "engine/RowMarker.h"

#include "engine/NameKeys.h"

#include "ParallelChunks.h"

#include "platform/filemove.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

using namekeys::ComparedKey;
using namekeys::FolderKey;
using namekeys::NameKey;
using namekeys::SlotsFor;

namespace {

// The mark of a name its destination's disk cannot hold.
RowMark MarkFor(platform::NameFault fault)
{
    switch (fault) {
    case platform::NameFault::RefusedCharacter:
        return RowMark::RefusedCharacter;
    case platform::NameFault::TrailingDotOrSpace:
        return RowMark::TrailingDotOrSpace;
    case platform::NameFault::TooLong:
        return RowMark::NameTooLongForDisk;
    case platform::NameFault::None:
        break;
    }
    return RowMark::Renames;
}

// The mark of a name no folder holds as one entry (platform::fileNameRefusal).
RowMark MarkForRefusal(platform::MoveResult refusal)
{
    switch (refusal) {
    case platform::MoveResult::SeparatorInName:
        return RowMark::SeparatorInName;
    case platform::MoveResult::UnlistableCharacter:
        return RowMark::UnlistableCharacter;
    default:
        return RowMark::InvalidName;
    }
}

// Rows a task takes at a time: enough that finding its runs costs nothing per row.
constexpr std::size_t kChunkRows = 8192;

// Runs fn(begin, end) over the ranges of rows, several at once.
template <class Fn>
void ForChunks(std::size_t rows, const Fn& fn)
{
    ForChunks(rows, kChunkRows, fn);
}

// The claims are settled on several threads at once; every access to them while
// that goes on is atomic.
std::atomic_ref<std::uint32_t> Shared(const std::uint32_t& claim)
{
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(claim));
}

// The run that holds row, in runs ordered by their first rows (the first at row 0).
template <class Runs>
auto RunAt(const Runs& runs, std::size_t row)
{
    return std::prev(std::upper_bound(runs.begin(), runs.end(), row,
                                      [](std::size_t r, const auto& run) { return r < run.begin; }));
}

// Moves a run cursor on to the run that holds row.
template <class Runs>
void Follow(const Runs& runs, typename Runs::const_iterator& run, std::size_t row)
{
    while (std::next(run) != runs.end() && std::next(run)->begin <= row)
        ++run;
}

} // namespace

void RowMarker::Begin(const RenamePlaces& places)
{
    m_places = places;
    m_rows = {};
    m_destinations.clear();
    m_groups.clear();
    m_groupByFolder.clear();
    m_groupRuns.clear();
    m_sourceRuns.clear();
    m_waits.clear();
    m_longNames.clear();
    if (!m_places.outputBase.empty())
        m_groups.push_back({namekeys::kOutputFolder, nullptr, {}});
}

// The runs of output paths and of current paths that begin in one chunk of rows, with
// their folders' keys.
struct RowMarker::ChunkRuns {
    std::vector<Run> outputs;
    std::vector<Run> sources;
    std::vector<std::size_t> longNames;
};

void RowMarker::AddRows(std::span<const ListRow> rows, std::span<const std::size_t> unconverted)
{
    m_rows = rows;
    m_destinations.resize(rows.size());
    std::vector<ChunkRuns> runs((rows.size() + kChunkRows - 1) / kChunkRows);
    ForChunks(rows.size(), [&](std::size_t begin, std::size_t end) {
        NoteChunk(begin, end, unconverted, runs[begin / kChunkRows]);
    });

    // The runs in list order, each output path with its group.
    if (!m_places.outputBase.empty() && !rows.empty())
        m_groupRuns.push_back({0, 0});
    for (const ChunkRuns& chunk : runs) {
        for (const Run& run : chunk.outputs) {
            const std::string_view text = rows[run.begin][kOutputPath];
            const auto [at, added] = m_groupByFolder.try_emplace(text, std::uint32_t(m_groups.size()));
            if (added)
                m_groups.push_back({run.key, nullptr, text});
            m_groupRuns.push_back({run.begin, at->second});
        }
        m_sourceRuns.insert(m_sourceRuns.end(), chunk.sources.begin(), chunk.sources.end());
        m_longNames.insert(m_longNames.end(), chunk.longNames.begin(), chunk.longNames.end());
    }
    // Each folder of sources with the group of rows that go into it, if there is one.
    for (Run& run : m_sourceRuns) {
        const auto found = m_groupByFolder.find(rows[run.begin][kCurrentPath]);
        run.key = found == m_groupByFolder.end() ? kNoGroup : found->second;
    }
    for (std::size_t r = 0; r < m_groupRuns.size(); ++r) {
        const std::size_t end = r + 1 < m_groupRuns.size() ? m_groupRuns[r + 1].begin : m_destinations.size();
        Group& group = m_groups[m_groupRuns[r].key];
        for (std::size_t i = m_groupRuns[r].begin; i < end; ++i)
            group.rows += Claims(m_destinations[i]);
    }
}

void RowMarker::NoteChunk(std::size_t begin, std::size_t end, std::span<const std::size_t> unconverted,
                          ChunkRuns& runs)
{
    const bool oneFolder = !m_places.outputBase.empty();
    std::uint64_t outputKey = namekeys::kOutputFolder;
    auto notConverted = std::lower_bound(unconverted.begin(), unconverted.end(), begin);
    for (std::size_t i = begin; i < end; ++i) {
        const ListRow& row = m_rows[i];
        // The rows of one folder are adjacent, so a folder's key is found once per run
        // of rows, and once more where a chunk begins inside a run.
        const bool opensOutput = i == 0 || row[kOutputPath] != m_rows[i - 1][kOutputPath];
        if (!oneFolder && (opensOutput || i == begin)) {
            outputKey = FolderKey(row[kOutputPath]);
            if (opensOutput)
                runs.outputs.push_back({i, outputKey});
        }
        if (i == 0 || row[kCurrentPath] != m_rows[i - 1][kCurrentPath])
            runs.sources.push_back({i, kNoGroup});

        RowMark decided = RowMark::Renames;
        if (notConverted != unconverted.end() && *notConverted == i) {
            decided = RowMark::NotConverted;
            ++notConverted;
        } else if (RowUnchanged(row)) {
            decided = RowMark::Unchanged;
        } else if (const auto refusal = platform::fileNameRefusal(row[kConvertedName])) {
            decided = MarkForRefusal(*refusal);
        } else if (row[kConvertedName].size() > platform::kShortNameBytes) {
            runs.longNames.push_back(i);
        }
        m_destinations[i] = decided != RowMark::Renames
            ? Destination{0, decided}
            : Destination{Destination::Stored(NameKey(outputKey, row[kConvertedName])), RowMark::Renames};
    }
}

void RowMarker::Finish(FolderSnapshot& snapshot)
{
    if (!m_places.outputBase.empty()) {
        m_groups[0].folder = &snapshot.Output(m_places.outputBase);
    } else {
        std::vector<std::string_view> folders;
        for (const Group& g : m_groups)
            folders.push_back(g.text);
        snapshot.ReadRelative(m_places.targetDir, folders);
        for (Group& g : m_groups)
            g.folder = &snapshot.Relative(g.text);
    }

    // Where a disk ignores case, its rows claim their names as it compares them; on
    // a disk that takes short names as they are only the long ones need a look.
    if (!std::all_of(m_groups.begin(), m_groups.end(),
                     [](const Group& g) { return platform::takesShortNamesAsTheyAre(g.folder->rules); }))
        ForChunks(m_destinations.size(), [this](std::size_t begin, std::size_t end) { ApplyDiskRules(begin, end); });
    for (const std::size_t row : m_longNames) {
        const Group& group = m_groups[RunAt(m_groupRuns, row)->key];
        if (platform::takesShortNamesAsTheyAre(group.folder->rules))
            ApplyDiskRules(group, row);
    }

    std::size_t slots = 0;
    for (Group& g : m_groups) {
        g.begin = slots;
        g.slotCount = g.rows == 0 ? 0 : SlotsFor(g.rows);
        slots += g.slotCount;
    }
    m_claims.assign(slots, 0);
    ForChunks(m_destinations.size(), [this](std::size_t begin, std::size_t end) { Claim(begin, end); });
    // Sources below the target folder are never names in the output folder.
    if (m_places.outputBase.empty()) {
        std::vector<std::vector<Wait>> waits((m_destinations.size() + kChunkRows - 1) / kChunkRows);
        ForChunks(m_destinations.size(), [this, &waits](std::size_t begin, std::size_t end) {
            MarkMovedAway(begin, end, waits[begin / kChunkRows]);
        });
        for (const auto& chunk : waits)
            m_waits.insert(m_waits.end(), chunk.begin(), chunk.end());
        // A file listed twice is moved by the first of its rows; one wait per row.
        std::stable_sort(m_waits.begin(), m_waits.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_waits.erase(std::unique(m_waits.begin(), m_waits.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      m_waits.end());
        SettleWaits();
    }
}

void RowMarker::Release()
{
    *this = RowMarker();
}

// The rows of the folders whose disks need a look at every name, as those disks see
// them: a name the disk cannot hold gets its mark, the others their keys as the disk
// compares names.
void RowMarker::ApplyDiskRules(std::size_t begin, std::size_t end)
{
    auto run = RunAt(m_groupRuns, begin);
    for (std::size_t i = begin; i < end; ++i) {
        Follow(m_groupRuns, run, i);
        const Group& group = m_groups[run->key];
        if (!platform::takesShortNamesAsTheyAre(group.folder->rules))
            ApplyDiskRules(group, i);
    }
}

void RowMarker::ApplyDiskRules(const Group& group, std::size_t row)
{
    Destination& destination = m_destinations[row];
    if (!Claims(destination))
        return;
    const CString& name = m_rows[row][kConvertedName];
    const platform::DiskRules& rules = group.folder->rules;
    if (const platform::NameFault fault = platform::nameFault(name, rules); fault != platform::NameFault::None)
        destination.mark = MarkFor(fault);
    else if (rules.folding != platform::CaseFolding::None)
        destination.key = Destination::Stored(ComparedKey(group.folderKey, name, rules.folding));
}

// Each row claims its destination's slot; where rows of one destination meet, the
// earliest in list order keeps it, whichever thread comes first. Rows whose keys are
// equal share a slot only if their names are, so that a clash of keys costs a longer
// probe and never a wrong mark.
void RowMarker::Claim(std::size_t begin, std::size_t end)
{
    auto run = RunAt(m_groupRuns, begin);
    for (std::size_t i = begin; i < end; ++i) {
        Follow(m_groupRuns, run, i);
        const Destination& destination = m_destinations[i];
        if (!Claims(destination))
            continue;
        const Group& group = m_groups[run->key];
        const std::uint32_t row = std::uint32_t(i + 1);
        const std::string_view name = m_rows[i][kConvertedName];
        for (std::size_t at = Start(group, destination.key);; at = Next(group, at)) {
            const std::atomic_ref<std::uint32_t> slot = Shared(m_claims[at]);
            std::uint32_t claim = slot.load(std::memory_order_relaxed);
            // A failed exchange leaves in claim the row that took the slot meanwhile.
            if (claim == 0 && slot.compare_exchange_strong(claim, row, std::memory_order_relaxed))
                break;
            if (m_destinations[claim - 1].key != destination.key
                || !SameName(group, m_rows[claim - 1][kConvertedName], name))
                continue;
            while (row < claim && !slot.compare_exchange_weak(claim, row, std::memory_order_relaxed)) {
            }
            break;
        }
    }
}

// Only the first row with a destination moves; the source of a later one stays, and
// so does that of a row into a missing folder. A source is taken for the file a
// claim names only when their folders are equal byte for byte and their names as the
// disk compares them, so that a clash of keys never hides a file that stays in the
// way. Each claim whose file moves away is noted in waits with the row that moves
// it, which may still fail; a row that only changes the case of its own name frees
// its destination itself.
void RowMarker::MarkMovedAway(std::size_t begin, std::size_t end, std::vector<Wait>& waits)
{
    auto groupRun = RunAt(m_groupRuns, begin);
    auto sourceRun = RunAt(m_sourceRuns, begin);
    // The group of the sources' folder, found once per run of sources.
    auto sourceGroupRun = m_sourceRuns.cend();
    const Group* sourceGroup = nullptr;
    for (std::size_t i = begin; i < end; ++i) {
        Follow(m_groupRuns, groupRun, i);
        Follow(m_sourceRuns, sourceRun, i);
        if (sourceRun != sourceGroupRun) {
            sourceGroupRun = sourceRun;
            sourceGroup = sourceRun->key == kNoGroup || m_groups[sourceRun->key].slotCount == 0
                              ? nullptr
                              : &m_groups[sourceRun->key];
        }
        const Destination& destination = m_destinations[i];
        if (!Claims(destination))
            continue;
        const Group& group = m_groups[groupRun->key];
        if (!group.folder->exists)
            continue;
        if ((Shared(m_claims[SlotOf(group, i)]).load(std::memory_order_relaxed) & ~kMovedAway) != i + 1)
            continue;
        if (!sourceGroup)
            continue;
        // The source's key is the key a destination of that name in its folder has.
        const std::string_view source = m_rows[i][kCurrentName];
        const std::uint64_t sourceKey =
            Destination::Stored(ComparedKey(sourceGroup->folderKey, source, sourceGroup->folder->rules.folding));
        for (std::size_t at = Start(*sourceGroup, sourceKey);; at = Next(*sourceGroup, at)) {
            const std::atomic_ref<std::uint32_t> slot = Shared(m_claims[at]);
            const std::uint32_t claim = slot.load(std::memory_order_relaxed);
            if (claim == 0)
                break;
            const std::uint32_t claimantRow = (claim & ~kMovedAway) - 1;
            if (m_destinations[claimantRow].key != sourceKey
                || !SameName(*sourceGroup, m_rows[claimantRow][kConvertedName], source))
                continue;
            slot.fetch_or(kMovedAway, std::memory_order_relaxed);
            if (claimantRow != i)
                waits.emplace_back(claimantRow, std::uint32_t(i));
            break;
        }
    }
}

// A row whose destination another row's file frees renames only if that row does,
// which may wait in turn: the waits form chains, settled from their far end, and
// rings, which move (through a temporary name) only if every member can on its own.
void RowMarker::SettleWaits()
{
    std::vector<std::uint32_t> path;
    const auto renames = [this](std::uint32_t row) { return OwnMark(row) == RowMark::Renames; };
    const auto settle = [this](std::uint32_t row, bool moves) {
        WaitOf(row)->second = moves ? kWaitMoves : kWaitFails;
    };
    for (std::size_t w = 0; w < m_waits.size(); ++w) {
        if (m_waits[w].second >= kWaitOnPath)
            continue;
        path.clear();
        std::uint32_t row = m_waits[w].first;
        auto* wait = &m_waits[w];
        while (wait && wait->second < kWaitOnPath) {
            path.push_back(row);
            row = std::exchange(wait->second, kWaitOnPath);
            wait = WaitOf(row);
        }
        // row waits for nothing, is settled, or is on this path, where a ring begins.
        auto chainEnd = path.end();
        bool moves = false;
        if (!wait) {
            moves = renames(row);
        } else if (wait->second != kWaitOnPath) {
            moves = wait->second == kWaitMoves;
        } else {
            chainEnd = std::find(path.begin(), path.end(), row);
            moves = std::all_of(chainEnd, path.end(), renames);
            for (auto m = chainEnd; m != path.end(); ++m)
                settle(*m, moves);
        }
        for (auto m = chainEnd; m != path.begin();) {
            --m;
            moves = moves && renames(*m);
            settle(*m, moves);
        }
    }
}

RowMarker::Wait* RowMarker::WaitOf(std::uint32_t row)
{
    return const_cast<Wait*>(std::as_const(*this).WaitOf(row));
}

const RowMarker::Wait* RowMarker::WaitOf(std::uint32_t row) const
{
    const auto at = std::lower_bound(m_waits.begin(), m_waits.end(), row,
                                     [](const auto& wait, std::uint32_t r) { return wait.first < r; });
    return at != m_waits.end() && at->first == row ? &*at : nullptr;
}

// Where a key's probe begins in a group: from 31 bits of the key.
std::size_t RowMarker::Start(const Group& group, std::uint64_t key) const
{
    return group.begin + std::size_t((std::uint64_t(std::uint32_t(key) & kHomeBits) * group.slotCount) >> 31);
}

std::size_t RowMarker::Next(const Group& group, std::size_t at) const
{
    return at + 1 == group.begin + group.slotCount ? group.begin : at + 1;
}

// The slot of the claims that a row's destination has: the row's own, or that of
// the earlier row with the same destination.
std::size_t RowMarker::SlotOf(const Group& group, std::size_t row) const
{
    const Destination& destination = m_destinations[row];
    for (std::size_t at = Start(group, destination.key);; at = Next(group, at)) {
        const std::uint32_t claim = Shared(m_claims[at]).load(std::memory_order_relaxed);
        const std::size_t claimant = (claim & ~kMovedAway) - 1;
        if (claim == 0 || claimant == row
            || (m_destinations[claimant].key == destination.key
                && SameName(group, m_rows[claimant][kConvertedName], m_rows[row][kConvertedName])))
            return at;
    }
}

// Whether two names of one folder are one name as its disk compares them.
bool RowMarker::SameName(const Group& group, std::string_view a, std::string_view b) const
{
    if (a == b)
        return true;
    const platform::CaseFolding folding = group.folder->rules.folding;
    return folding != platform::CaseFolding::None
        && platform::comparedName(a, folding) == platform::comparedName(b, folding);
}

void RowMarker::MarkRange(std::size_t begin, std::size_t end, RowMark* out) const
{
    if (begin >= end)
        return;
    auto run = std::upper_bound(m_groupRuns.begin(), m_groupRuns.end(), begin,
                                [](std::size_t r, const Run& run) { return r < run.begin; });
    for (std::size_t row = begin; row < end; ++row) {
        if (run != m_groupRuns.end() && run->begin == row)
            ++run;
        const Destination& destination = m_destinations[row];
        *out++ = Claims(destination) ? MarkIn(m_groups[std::prev(run)->key], row) : destination.mark;
    }
}

void RowMarker::MarkAll(RowMark* out) const
{
    // Each range of rows is marked on its own, so the chunks go to every core.
    ForChunks(m_destinations.size(), [this, out](std::size_t begin, std::size_t end) { MarkRange(begin, end, out + begin); });
}

// The mark a row has from its destination, whether or not the row whose file it
// waits for moves away.
RowMark RowMarker::OwnMark(const Group& group, std::size_t row) const
{
    const FolderSnapshot::Folder& folder = *group.folder;
    if (!folder.exists && !folder.creatable)
        return RowMark::FolderMissing;
    const Destination& destination = m_destinations[row];
    const std::uint32_t claim = m_claims[SlotOf(group, row)];
    const std::uint32_t claimant = (claim & ~kMovedAway) - 1;
    const CString& name = m_rows[row][kConvertedName];
    if (claimant != row)
        return m_rows[claimant][kConvertedName] == name ? RowMark::SameDestination : RowMark::CaseClashWithRow;
    if (!folder.exists)
        return RowMark::IntoNewFolder;
    const platform::CaseFolding folding = folder.rules.folding;
    const std::optional<NameSet::Flags> there = folder.names.FlagsWhere(destination.key, [&](std::string_view held) {
        return folding == platform::CaseFolding::None ? held == name : held == platform::comparedName(name, folding);
    });
    if (!there)
        return RowMark::Renames;
    const bool exact = folding == platform::CaseFolding::None
        || folder.exactNames.Contains(NameKey(group.folderKey, name), name);
    if (*there & SnapshotFolder::kFolder)
        return exact ? RowMark::FolderInTheWay : RowMark::CaseClash;
    if ((claim & kMovedAway) && !(*there & SnapshotFolder::kTwinned))
        return RowMark::Renames;
    return exact ? RowMark::DestinationExists : RowMark::CaseClash;
}

RowMark RowMarker::OwnMark(std::size_t row) const
{
    return OwnMark(m_groups[RunAt(m_groupRuns, row)->key], row);
}

RowMark RowMarker::MarkIn(const Group& group, std::size_t row) const
{
    const RowMark own = OwnMark(group, row);
    if (own != RowMark::Renames || m_waits.empty())
        return own;
    const auto* wait = WaitOf(std::uint32_t(row));
    return wait && wait->second == kWaitFails ? RowMark::WaitsForFailedRow : own;
}
