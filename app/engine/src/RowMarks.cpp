#include "engine/RowMarks.h"

#include "ParallelChunks.h"

#include "platform/fileaccess.h"
#include "platform/filemove.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Stands for the output folder among the keys of folders below the target folder.
constexpr std::uint64_t kOutputFolderKey = 0x6f75747075742121;

// Keys below this stand for a row's own mark.
constexpr std::uint64_t kFirstKey = 32;
static_assert(std::uint64_t(RowMark::UnlistableCharacter) < kFirstKey, "the last mark must stay below the keys");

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

std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    x ^= x >> 31;
    return x < kFirstKey ? x + kFirstKey : x;
}

std::uint64_t FolderKey(std::string_view relativeFolder)
{
    return Mix(std::hash<std::string_view>{}(relativeFolder));
}

std::uint64_t NameKey(std::uint64_t folderKey, std::string_view name)
{
    return Mix(folderKey * 0x9e3779b97f4a7c15 + std::hash<std::string_view>{}(name));
}

// The key of a name as a disk folding case that way compares it.
std::uint64_t ComparedKey(std::uint64_t folderKey, std::string_view name, platform::CaseFolding folding)
{
    return folding == platform::CaseFolding::None ? NameKey(folderKey, name)
                                                  : NameKey(folderKey, platform::comparedName(name, folding));
}

// Where a key's probe begins among slots places: the keys are mixed, so their high
// bits spread evenly over any length.
std::size_t Home(std::uint64_t key, std::size_t slots)
{
    return std::size_t((unsigned __int128)key * slots >> 64);
}

// Room for count keys at most three quarters full: the keys are mixed, so probes stay
// short, and every slot less is memory of every row.
std::size_t SlotsFor(std::size_t count)
{
    return count + count / 3 + 1;
}

// Every entry of a folder, files and folders alike: a folder of the destination's
// name blocks the move as well, and so does a twin of a name, which stays when the
// listed file of that name moves away. Where the disk ignores case, every entry is
// also noted byte for byte, to tell its own name from one differing in case.
void ReadFolder(const CString& path, std::uint64_t folderKey, platform::DiskRulesCache& disks,
                FolderSnapshot::Folder& folder)
{
    folder.rules = disks.rulesOfFolderOrParent(path);
    const platform::CaseFolding folding = folder.rules.folding;
    std::vector<platform::DirEntry> entries;
    folder.exists = platform::listDirectory(path, entries);
    folder.names.Reserve(entries.size());
    for (const platform::DirEntry& entry : entries) {
        const std::uint64_t key = ComparedKey(folderKey, entry.name, folding);
        folder.names.Insert(key);
        if (folding != platform::CaseFolding::None)
            folder.exactNames.Insert(NameKey(folderKey, entry.name));
        if (entry.isDirectory)
            folder.folders.Insert(key);
        if (entry.hasTwin)
            folder.twinned.Insert(key);
    }
}

} // namespace

void KeySet::Reserve(std::size_t count)
{
    if (SlotsFor(count) > m_slots.size())
        Rehash(SlotsFor(count));
}

void KeySet::Rehash(std::size_t slots)
{
    std::vector<std::uint64_t> old = std::exchange(m_slots, std::vector<std::uint64_t>(slots, 0));
    m_count = 0;
    for (const std::uint64_t key : old) {
        if (key != 0)
            Insert(key);
    }
}

void KeySet::Insert(std::uint64_t key)
{
    if (SlotsFor(m_count + 1) > m_slots.size())
        Rehash(std::max(SlotsFor(m_count + 1), m_slots.size() * 2));
    for (std::size_t at = Home(key, m_slots.size());; at = at + 1 == m_slots.size() ? 0 : at + 1) {
        if (m_slots[at] == key)
            return;
        if (m_slots[at] == 0) {
            m_slots[at] = key;
            ++m_count;
            return;
        }
    }
}

bool KeySet::Contains(std::uint64_t key) const
{
    if (m_slots.empty())
        return false;
    for (std::size_t at = Home(key, m_slots.size());; at = at + 1 == m_slots.size() ? 0 : at + 1) {
        if (m_slots[at] == key)
            return true;
        if (m_slots[at] == 0)
            return false;
    }
}

// Reads the folders, several at once: after a refill every folder of the list is
// new, and listing them all one by one would take as long again as the walk.
static std::vector<std::pair<std::uint64_t, FolderSnapshot::Folder>>
ReadFolders(const CString& targetDir, const std::vector<std::pair<std::uint64_t, CString>>& folders,
            platform::DiskRulesCache& disks)
{
    std::vector<std::pair<std::uint64_t, FolderSnapshot::Folder>> read(folders.size());
    std::atomic<std::size_t> next{0};
    const auto readSome = [&] {
        for (std::size_t i; (i = next++) < folders.size();) {
            read[i].first = folders[i].first;
            ReadFolder(targetDir + '\\' + folders[i].second, folders[i].first, disks, read[i].second);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()) - 1, 7, folders.size() / 4});
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(readSome);
    readSome();
    for (std::thread& thread : threads)
        thread.join();
    return read;
}

FolderSnapshot::~FolderSnapshot()
{
    Collect();
}

void FolderSnapshot::Clear()
{
    Collect();
    m_targetDir.clear();
    m_relative.clear();
    m_outputRead = false;
    m_output = {};
    m_disks.clear();
}

void FolderSnapshot::Prefetch(const CString& targetDir, std::vector<CString> folders)
{
    Collect();
    std::vector<std::pair<std::uint64_t, CString>> keyed;
    keyed.reserve(folders.size());
    for (CString& folder : folders)
        keyed.emplace_back(FolderKey(folder), std::move(folder));
    m_prefetchTarget = targetDir;
    // The snapshot waits for the prefetch before its disks' rules go.
    m_prefetch = std::async(std::launch::async, [this, targetDir, keyed = std::move(keyed)] {
        return ReadFolders(targetDir, keyed, m_disks);
    });
}

void FolderSnapshot::Collect()
{
    if (!m_prefetch.valid())
        return;
    auto read = m_prefetch.get();
    if (m_prefetchTarget != m_targetDir) {
        m_relative.clear();
        m_targetDir = m_prefetchTarget;
    }
    for (auto& [key, folder] : read)
        m_relative.emplace(key, std::move(folder));
}

void FolderSnapshot::ReadRelative(const CString& targetDir,
                                  const std::vector<std::pair<std::uint64_t, std::string_view>>& folders)
{
    Collect();
    if (targetDir != m_targetDir) {
        m_relative.clear();
        m_targetDir = targetDir;
    }
    std::vector<std::pair<std::uint64_t, CString>> unknown;
    for (const auto& [key, folder] : folders) {
        if (!m_relative.count(key))
            unknown.emplace_back(key, CString(folder));
    }
    for (auto& [key, folder] : ReadFolders(targetDir, unknown, m_disks))
        m_relative.emplace(key, std::move(folder));
}

const FolderSnapshot::Folder& FolderSnapshot::Output(const CString& outputFolder)
{
    if (!m_outputRead || outputFolder != m_outputFolder) {
        m_output = {};
        m_outputFolder = outputFolder;
        ReadFolder(outputFolder, kOutputFolderKey, m_disks, m_output);
        // 変換 offers to make a missing output folder, one level below a folder.
        m_output.creatable = !m_output.exists && platform::canMakeDirectory(outputFolder);
        m_outputRead = true;
    }
    return m_output;
}

void RowMarker::Begin(const RenamePlaces& places)
{
    m_places = places;
    m_keys.clear();
    m_groups.clear();
    m_groupByFolder.clear();
    m_groupRuns.clear();
    m_sourceRuns.clear();
    m_waits.clear();
    m_exactKeys.clear();
    m_longNames.clear();
    if (!m_places.outputBase.empty())
        m_groups.push_back({kOutputFolderKey, nullptr, {}});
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
    m_keys.resize(rows.size());
    std::vector<ChunkRuns> runs((rows.size() + kChunkRows - 1) / kChunkRows);
    ForChunks(rows.size(), [&](std::size_t begin, std::size_t end) {
        NoteChunk(begin, end, unconverted, runs[begin / kChunkRows]);
    });

    // The runs in list order, each output path with its group.
    if (!m_places.outputBase.empty() && !rows.empty())
        m_groupRuns.push_back({0, 0});
    for (const ChunkRuns& chunk : runs) {
        for (const Run& run : chunk.outputs) {
            const auto [at, added] = m_groupByFolder.try_emplace(run.key, std::uint32_t(m_groups.size()));
            if (added)
                m_groups.push_back({run.key, nullptr, rows[run.begin][kOutputPath]});
            m_groupRuns.push_back({run.begin, at->second});
        }
        m_sourceRuns.insert(m_sourceRuns.end(), chunk.sources.begin(), chunk.sources.end());
        m_longNames.insert(m_longNames.end(), chunk.longNames.begin(), chunk.longNames.end());
    }
    for (std::size_t r = 0; r < m_groupRuns.size(); ++r) {
        const std::size_t end = r + 1 < m_groupRuns.size() ? m_groupRuns[r + 1].begin : m_keys.size();
        Group& group = m_groups[m_groupRuns[r].key];
        for (std::size_t i = m_groupRuns[r].begin; i < end; ++i)
            group.rows += m_keys[i] >= kFirstKey;
    }
}

void RowMarker::NoteChunk(std::size_t begin, std::size_t end, std::span<const std::size_t> unconverted,
                          ChunkRuns& runs)
{
    const bool oneFolder = !m_places.outputBase.empty();
    std::uint64_t outputKey = kOutputFolderKey;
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
            runs.sources.push_back({i, FolderKey(row[kCurrentPath])});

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
        m_keys[i] = decided != RowMark::Renames ? std::uint64_t(decided) : NameKey(outputKey, row[kConvertedName]);
    }
}

void RowMarker::Finish(FolderSnapshot& snapshot)
{
    if (!m_places.outputBase.empty()) {
        m_groups[0].folder = &snapshot.Output(m_places.outputBase);
    } else {
        std::vector<std::pair<std::uint64_t, std::string_view>> folders;
        for (const Group& g : m_groups)
            folders.emplace_back(g.folderKey, g.text);
        snapshot.ReadRelative(m_places.targetDir, folders);
        for (Group& g : m_groups)
            g.folder = &snapshot.Relative(g.folderKey);
    }

    // Where a disk ignores case, its rows claim their names as it compares them; on
    // a disk that takes short names as they are only the long ones need a look.
    if (std::any_of(m_groups.begin(), m_groups.end(),
                    [](const Group& g) { return g.folder->rules.folding != platform::CaseFolding::None; }))
        m_exactKeys = m_keys;
    if (!std::all_of(m_groups.begin(), m_groups.end(),
                     [](const Group& g) { return platform::takesShortNamesAsTheyAre(g.folder->rules); }))
        ForChunks(m_keys.size(), [this](std::size_t begin, std::size_t end) { ApplyDiskRules(begin, end); });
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
    ForChunks(m_keys.size(), [this](std::size_t begin, std::size_t end) { Claim(begin, end); });
    // Sources below the target folder are never names in the output folder.
    if (m_places.outputBase.empty()) {
        std::vector<std::vector<Wait>> waits((m_keys.size() + kChunkRows - 1) / kChunkRows);
        ForChunks(m_keys.size(), [this, &waits](std::size_t begin, std::size_t end) {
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
    m_rows = {};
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
    if (m_keys[row] < kFirstKey)
        return;
    const CString& name = m_rows[row][kConvertedName];
    const platform::DiskRules& rules = group.folder->rules;
    if (const platform::NameFault fault = platform::nameFault(name, rules); fault != platform::NameFault::None)
        m_keys[row] = std::uint64_t(MarkFor(fault));
    else if (rules.folding != platform::CaseFolding::None)
        m_keys[row] = ComparedKey(group.folderKey, name, rules.folding);
}

// Each row claims its destination's slot; where rows of one destination meet, the
// earliest in list order keeps it, whichever thread comes first.
void RowMarker::Claim(std::size_t begin, std::size_t end)
{
    auto run = RunAt(m_groupRuns, begin);
    for (std::size_t i = begin; i < end; ++i) {
        Follow(m_groupRuns, run, i);
        const std::uint64_t key = m_keys[i];
        if (key < kFirstKey)
            continue;
        const Group& group = m_groups[run->key];
        const std::uint32_t row = std::uint32_t(i + 1);
        for (std::size_t at = Start(group, key);; at = Next(group, at)) {
            const std::atomic_ref<std::uint32_t> slot = Shared(m_claims[at]);
            std::uint32_t claim = slot.load(std::memory_order_relaxed);
            // A failed exchange leaves in claim the row that took the slot meanwhile.
            if (claim == 0 && slot.compare_exchange_strong(claim, row, std::memory_order_relaxed))
                break;
            if (m_keys[claim - 1] != key)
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
            const auto found = m_groupByFolder.find(sourceRun->key);
            sourceGroup = found == m_groupByFolder.end() || m_groups[found->second].slotCount == 0
                              ? nullptr
                              : &m_groups[found->second];
        }
        const std::uint64_t key = m_keys[i];
        if (key < kFirstKey)
            continue;
        const Group& group = m_groups[groupRun->key];
        if (!group.folder->exists)
            continue;
        if ((Shared(m_claims[Slot(group, key)]).load(std::memory_order_relaxed) & ~kMovedAway) != i + 1)
            continue;
        if (!sourceGroup)
            continue;
        const ListRow& moving = m_rows[i];
        // The source's key is the key a destination of that name in its folder has.
        const platform::CaseFolding folding = sourceGroup->folder->rules.folding;
        const std::atomic_ref<std::uint32_t> slot =
            Shared(m_claims[Slot(*sourceGroup, ComparedKey(sourceRun->key, moving[kCurrentName], folding))]);
        const std::uint32_t claim = slot.load(std::memory_order_relaxed);
        if (claim == 0)
            continue;
        const std::uint32_t claimantRow = (claim & ~kMovedAway) - 1;
        const ListRow& claimant = m_rows[claimantRow];
        const bool sameName = claimant[kConvertedName] == moving[kCurrentName]
            || (folding != platform::CaseFolding::None
                && platform::comparedName(claimant[kConvertedName], folding)
                       == platform::comparedName(moving[kCurrentName], folding));
        if (sameName && claimant[kOutputPath] == moving[kCurrentPath]) {
            slot.fetch_or(kMovedAway, std::memory_order_relaxed);
            if (claimantRow != i)
                waits.emplace_back(claimantRow, std::uint32_t(i));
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

std::size_t RowMarker::Slot(const Group& group, std::uint64_t key) const
{
    for (std::size_t at = Start(group, key);; at = Next(group, at)) {
        const std::uint32_t claim = Shared(m_claims[at]).load(std::memory_order_relaxed);
        if (claim == 0 || m_keys[(claim & ~kMovedAway) - 1] == key)
            return at;
    }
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
        const std::uint64_t key = m_keys[row];
        *out++ = key < kFirstKey ? RowMark(key) : MarkIn(m_groups[std::prev(run)->key], row);
    }
}

void RowMarker::MarkAll(RowMark* out) const
{
    // Each range of rows is marked on its own, so the chunks go to every core.
    ForChunks(m_keys.size(), [this, out](std::size_t begin, std::size_t end) { MarkRange(begin, end, out + begin); });
}

// The mark a row has from its destination, whether or not the row whose file it
// waits for moves away.
RowMark RowMarker::OwnMark(const Group& group, std::size_t row) const
{
    const FolderSnapshot::Folder& folder = *group.folder;
    if (!folder.exists && !folder.creatable)
        return RowMark::FolderMissing;
    const std::uint64_t key = m_keys[row];
    const std::uint32_t claim = m_claims[Slot(group, key)];
    const std::uint32_t claimant = (claim & ~kMovedAway) - 1;
    if (claimant != row)
        return ExactKey(claimant) == ExactKey(row) ? RowMark::SameDestination : RowMark::CaseClashWithRow;
    if (!folder.exists)
        return RowMark::IntoNewFolder;
    if (!folder.names.Contains(key))
        return RowMark::Renames;
    const bool exact = folder.rules.folding == platform::CaseFolding::None || folder.exactNames.Contains(ExactKey(row));
    if (folder.folders.Contains(key))
        return exact ? RowMark::FolderInTheWay : RowMark::CaseClash;
    if ((claim & kMovedAway) && !folder.twinned.Contains(key))
        return RowMark::Renames;
    return exact ? RowMark::DestinationExists : RowMark::CaseClash;
}

std::uint64_t RowMarker::ExactKey(std::size_t row) const
{
    return m_exactKeys.empty() ? m_keys[row] : m_exactKeys[row];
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

void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::vector<RowMark>& marks)
{
    std::vector<std::size_t> unconverted;
    for (std::size_t i = 0; i < std::min(rows.size(), marks.size()); ++i) {
        if (marks[i] == RowMark::NotConverted)
            unconverted.push_back(i);
    }
    RowMarker marker;
    marker.Begin(places);
    marker.AddRows(rows, unconverted);
    marker.Finish(snapshot);
    marks.resize(rows.size());
    marker.MarkAll(marks.data());
}
