#include "engine/RowMarks.h"

#include "platform/filemove.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// Stands for the output folder among the keys of folders below the target folder.
constexpr std::uint64_t kOutputFolderKey = 0x6f75747075742121;

// Keys below this stand for a row's own mark.
constexpr std::uint64_t kFirstKey = 8;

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

// Where a key's probe begins among slots places: the keys are mixed, so their high
// bits spread evenly over any length.
std::size_t Home(std::uint64_t key, std::size_t slots)
{
    return std::size_t((unsigned __int128)key * slots >> 64);
}

// Room for count keys at most two thirds full.
std::size_t SlotsFor(std::size_t count)
{
    return count + count / 2 + 1;
}

// Every entry of a folder, files and folders alike: a folder of the destination's
// name blocks the move as well.
void ReadFolder(const CString& path, std::uint64_t folderKey, FolderSnapshot::Folder& folder)
{
    std::vector<platform::DirEntry> entries;
    folder.exists = platform::listDirectory(path, entries);
    folder.names.Reserve(entries.size());
    for (const platform::DirEntry& entry : entries)
        folder.names.Insert(NameKey(folderKey, entry.name));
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
ReadFolders(const CString& targetDir, const std::vector<std::pair<std::uint64_t, CString>>& folders)
{
    std::vector<std::pair<std::uint64_t, FolderSnapshot::Folder>> read(folders.size());
    std::atomic<std::size_t> next{0};
    const auto readSome = [&] {
        for (std::size_t i; (i = next++) < folders.size();) {
            read[i].first = folders[i].first;
            ReadFolder(targetDir + '\\' + folders[i].second, folders[i].first, read[i].second);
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
}

void FolderSnapshot::Prefetch(const CString& targetDir, std::vector<CString> folders)
{
    Collect();
    std::vector<std::pair<std::uint64_t, CString>> keyed;
    keyed.reserve(folders.size());
    for (CString& folder : folders)
        keyed.emplace_back(FolderKey(folder), std::move(folder));
    m_prefetchTarget = targetDir;
    m_prefetch = std::async(std::launch::async, [targetDir, keyed = std::move(keyed)] {
        return ReadFolders(targetDir, keyed);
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
    for (auto& [key, folder] : ReadFolders(targetDir, unknown))
        m_relative.emplace(key, std::move(folder));
}

const FolderSnapshot::Folder& FolderSnapshot::Output(const CString& outputFolder)
{
    if (!m_outputRead || outputFolder != m_outputFolder) {
        m_output = {};
        m_outputFolder = outputFolder;
        ReadFolder(outputFolder, kOutputFolderKey, m_output);
        m_outputRead = true;
    }
    return m_output;
}

void RowMarker::Begin(const RenamePlaces& places, std::size_t rows)
{
    m_places = places;
    m_keys.clear();
    m_keys.reserve(rows);
    m_sources.clear();
    m_sources.reserve(rows);
    m_groups.clear();
    m_groupByFolder.clear();
    m_groupRuns.clear();
    m_sourceRuns.clear();
    if (!m_places.outputBase.empty()) {
        m_groups.push_back({kOutputFolderKey});
        m_groupRuns.push_back({0, 0});
    }
}

void RowMarker::Add(std::string_view currentPath, std::string_view currentName, std::string_view outputPath,
                    std::string_view convertedName, bool converted)
{
    const std::size_t i = m_keys.size();
    // The rows of one folder are adjacent, so a folder's key and group are found
    // once per run of rows.
    if (m_places.outputBase.empty() && (i == 0 || outputPath != m_lastOutputPath)) {
        const std::uint64_t key = FolderKey(outputPath);
        const auto [at, added] = m_groupByFolder.try_emplace(key, std::uint32_t(m_groups.size()));
        if (added)
            m_groups.push_back({key, nullptr, outputPath});
        m_groupRuns.push_back({i, at->second});
    }
    m_lastOutputPath = outputPath;
    if (i == 0 || currentPath != m_lastCurrentPath)
        m_sourceRuns.push_back({i, FolderKey(currentPath)});
    m_lastCurrentPath = currentPath;

    RowMark decided = RowMark::Renames;
    if (!converted)
        decided = RowMark::NotConverted;
    else if (RowUnchanged(currentPath, currentName, outputPath, convertedName))
        decided = RowMark::Unchanged;
    else if (!platform::isSafeFileName(convertedName))
        decided = RowMark::InvalidName;
    if (decided != RowMark::Renames) {
        m_keys.push_back(std::uint64_t(decided));
        m_sources.push_back(0);
        return;
    }
    Group& group = m_groups[m_groupRuns.back().key];
    m_keys.push_back(NameKey(group.folderKey, convertedName));
    m_sources.push_back(std::uint32_t(NameKey(m_sourceRuns.back().key, currentName)) & ~kFirst);
    ++group.rows;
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

    std::size_t slots = 0;
    for (Group& g : m_groups) {
        g.begin = slots;
        g.slotCount = g.rows == 0 ? 0 : SlotsFor(g.rows);
        slots += g.slotCount;
    }
    m_claims.assign(slots, 0);
    for (std::size_t r = 0; r < m_groupRuns.size(); ++r) {
        const Group& group = m_groups[m_groupRuns[r].key];
        const std::size_t end = r + 1 < m_groupRuns.size() ? m_groupRuns[r + 1].begin : m_keys.size();
        for (std::size_t i = m_groupRuns[r].begin; i < end; ++i) {
            if (m_keys[i] < kFirstKey)
                continue;
            std::uint32_t& claim = m_claims[Slot(group, m_keys[i])];
            if (claim == 0) {
                claim = std::uint32_t(i + 1);
                m_sources[i] |= kFirst;
            }
        }
    }
    // Sources below the target folder are never names in the output folder.
    if (m_places.outputBase.empty())
        MarkMovedAway();
    m_sources = {};
}

void RowMarker::Release()
{
    *this = RowMarker();
}

// Only the first row with a destination moves; the source of a later one stays, and
// so does that of a row into a missing folder.
void RowMarker::MarkMovedAway()
{
    // The rows are visited in list order, so the run of groups is followed along.
    auto groupRun = m_groupRuns.begin();
    for (std::size_t r = 0; r < m_sourceRuns.size(); ++r) {
        const auto found = m_groupByFolder.find(m_sourceRuns[r].key);
        if (found == m_groupByFolder.end() || m_groups[found->second].slotCount == 0)
            continue;
        const Group& sourceGroup = m_groups[found->second];
        const std::size_t end = r + 1 < m_sourceRuns.size() ? m_sourceRuns[r + 1].begin : m_keys.size();
        for (std::size_t i = m_sourceRuns[r].begin; i < end; ++i) {
            if (!(m_sources[i] & kFirst))
                continue;
            while (std::next(groupRun) != m_groupRuns.end() && std::next(groupRun)->begin <= i)
                ++groupRun;
            if (!m_groups[groupRun->key].folder->exists)
                continue;
            const std::size_t freed = SourceSlot(sourceGroup, m_sources[i] & ~kFirst);
            if (m_claims[freed] != 0)
                m_claims[freed] |= kMovedAway;
        }
    }
}

// Where a key's probe begins in a group: from 31 bits of the key, the bits a source
// keeps, so that a source finds the destination of the same name.
std::size_t RowMarker::Slot(const Group& group, std::uint64_t key) const
{
    const std::size_t end = group.begin + group.slotCount;
    const std::uint32_t low = std::uint32_t(key) & ~kFirst;
    for (std::size_t at = group.begin + std::size_t((std::uint64_t(low) * group.slotCount) >> 31);;
         at = at + 1 == end ? group.begin : at + 1) {
        const std::uint32_t claim = m_claims[at];
        if (claim == 0 || m_keys[(claim & ~kMovedAway) - 1] == key)
            return at;
    }
}

// The same for a source, which keeps only 31 bits of its key: a clash of two names
// in them can at worst give a wrong mark.
std::size_t RowMarker::SourceSlot(const Group& group, std::uint32_t source) const
{
    const std::size_t end = group.begin + group.slotCount;
    for (std::size_t at = group.begin + std::size_t((std::uint64_t(source) * group.slotCount) >> 31);;
         at = at + 1 == end ? group.begin : at + 1) {
        const std::uint32_t claim = m_claims[at];
        if (claim == 0 || (std::uint32_t(m_keys[(claim & ~kMovedAway) - 1]) & ~kFirst) == source)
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
    // Each range of rows is marked on its own; a long list is split over a few threads.
    const std::size_t rows = m_keys.size();
    const std::size_t parts =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, rows / 50'000 + 1});
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back([=, this] { MarkRange(rows * part / parts, rows * (part + 1) / parts, out + rows * part / parts); });
    MarkRange(0, rows / parts, out);
    for (std::thread& thread : threads)
        thread.join();
}

RowMark RowMarker::MarkIn(const Group& group, std::size_t row) const
{
    if (!group.folder->exists)
        return RowMark::FolderMissing;
    const std::uint64_t key = m_keys[row];
    const std::uint32_t claim = m_claims[Slot(group, key)];
    if ((claim & ~kMovedAway) != row + 1)
        return RowMark::SameDestination;
    return group.folder->names.Contains(key) && !(claim & kMovedAway) ? RowMark::DestinationExists
                                                                        : RowMark::Renames;
}

void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::vector<RowMark>& marks)
{
    RowMarker marker;
    marker.Begin(places, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        marker.Add(row[kCurrentPath], row[kCurrentName], row[kOutputPath], row[kConvertedName],
                   i >= marks.size() || marks[i] != RowMark::NotConverted);
    }
    marker.Finish(snapshot);
    marks.resize(rows.size());
    marker.MarkAll(marks.data());
}
