#include "engine/RowMarks.h"

#include "platform/filemove.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>
#include <utility>

namespace {

// Stands for the output folder among the keys of folders below the target folder.
constexpr std::uint64_t kOutputFolderKey = 0x6f75747075742121;

std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    x ^= x >> 31;
    return x == 0 ? 1 : x;
}

std::uint64_t TextHash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

std::uint64_t FolderKey(std::string_view relativeFolder)
{
    return Mix(TextHash(relativeFolder));
}

std::uint64_t NameKey(std::uint64_t folderKey, std::string_view name)
{
    return Mix(folderKey * 0x9e3779b97f4a7c15 + TextHash(name));
}

std::size_t SlotsFor(std::size_t count)
{
    return std::bit_ceil(std::max<std::size_t>(16, count * 2));
}

// Every entry of a folder, files and folders alike: a folder of the destination's
// name blocks the move as well.
bool ReadFolder(const CString& path, std::uint64_t folderKey, KeySet& names)
{
    std::vector<platform::DirEntry> entries;
    if (!platform::listDirectory(path, entries))
        return false;
    for (const platform::DirEntry& entry : entries)
        names.Insert(NameKey(folderKey, entry.name));
    return true;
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
    // At most half full, so that a probe ends soon.
    if ((m_count + 1) * 2 > m_slots.size())
        Rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = key & mask;; at = (at + 1) & mask) {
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
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = key & mask;; at = (at + 1) & mask) {
        if (m_slots[at] == key)
            return true;
        if (m_slots[at] == 0)
            return false;
    }
}

void KeySet::Clear()
{
    m_slots = {};
    m_count = 0;
}

void FolderSnapshot::Clear()
{
    m_targetDir.clear();
    m_relativeFolders.clear();
    m_relativeNames.Clear();
    m_outputRead = false;
    m_outputNames.Clear();
}

bool FolderSnapshot::ReadRelative(std::uint64_t folderKey, const CString& targetDir, std::string_view folder)
{
    if (targetDir != m_targetDir) {
        m_relativeFolders.clear();
        m_relativeNames.Clear();
        m_targetDir = targetDir;
    }
    const auto known = m_relativeFolders.find(folderKey);
    if (known != m_relativeFolders.end())
        return known->second;
    const bool exists = ReadFolder(targetDir + '\\' + CString(folder), folderKey, m_relativeNames);
    m_relativeFolders.emplace(folderKey, exists);
    return exists;
}

bool FolderSnapshot::ReadOutput(const CString& outputFolder)
{
    if (m_outputRead && outputFolder == m_outputFolder)
        return m_outputExists;
    m_outputNames.Clear();
    m_outputFolder = outputFolder;
    m_outputExists = ReadFolder(outputFolder, kOutputFolderKey, m_outputNames);
    m_outputRead = true;
    return m_outputExists;
}

RowMarker::RowMarker(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
                     std::span<const RowMark> converted)
    : m_decided(rows.size(), RowMark::Unchanged)
    , m_destinations(rows.size(), 0)
    , m_snapshot(snapshot)
    , m_toOutput(!places.outputBase.empty())
{
    const bool outputExists = m_toOutput && snapshot.ReadOutput(places.outputBase);
    std::vector<std::uint64_t> sources(rows.size(), 0);
    std::vector<std::uint32_t> moving;
    // The rows of one folder are adjacent, so each folder's key and state is found
    // once per run of rows.
    const CString* destinationFolder = nullptr;
    std::uint64_t destinationKey = kOutputFolderKey;
    bool destinationExists = outputExists;
    const CString* sourceFolder = nullptr;
    std::uint64_t sourceKey = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        if (i < converted.size() && converted[i] == RowMark::NotConverted) {
            m_decided[i] = RowMark::NotConverted;
            continue;
        }
        if (RowUnchanged(row))
            continue;
        if (!platform::isSafeFileName(row[kConvertedName])) {
            m_decided[i] = RowMark::InvalidName;
            continue;
        }
        if (!m_toOutput && (!destinationFolder || *destinationFolder != row[kOutputPath])) {
            destinationFolder = &row[kOutputPath];
            destinationKey = FolderKey(row[kOutputPath]);
            destinationExists = snapshot.ReadRelative(destinationKey, places.targetDir, row[kOutputPath]);
        }
        if (!destinationExists) {
            m_decided[i] = RowMark::FolderMissing;
            continue;
        }
        if (!sourceFolder || *sourceFolder != row[kCurrentPath]) {
            sourceFolder = &row[kCurrentPath];
            sourceKey = FolderKey(row[kCurrentPath]);
        }
        m_decided[i] = RowMark::Renames;
        m_destinations[i] = NameKey(destinationKey, row[kConvertedName]);
        sources[i] = NameKey(sourceKey, row[kCurrentName]);
        moving.push_back(std::uint32_t(i));
    }

    m_claims.assign(SlotsFor(moving.size()), Claim{});
    for (const std::uint32_t i : moving) {
        Claim& claim = Insert(m_destinations[i]);
        if (claim.firstRow == 0)
            claim.firstRow = i + 1;
    }
    // Only the first row with a destination moves; the source of a later one stays.
    for (const std::uint32_t i : moving) {
        if (Find(m_destinations[i])->firstRow != i + 1)
            continue;
        if (Claim* freed = Find(sources[i]))
            freed->movedAway = true;
    }
}

RowMarker::Claim& RowMarker::Insert(std::uint64_t key)
{
    const std::size_t mask = m_claims.size() - 1;
    for (std::size_t at = key & mask;; at = (at + 1) & mask) {
        Claim& claim = m_claims[at];
        if (claim.key == key)
            return claim;
        if (claim.key == 0) {
            claim.key = key;
            return claim;
        }
    }
}

const RowMarker::Claim* RowMarker::Find(std::uint64_t key) const
{
    const std::size_t mask = m_claims.size() - 1;
    for (std::size_t at = key & mask;; at = (at + 1) & mask) {
        const Claim& claim = m_claims[at];
        if (claim.key == key)
            return &claim;
        if (claim.key == 0)
            return nullptr;
    }
}

RowMarker::Claim* RowMarker::Find(std::uint64_t key)
{
    return const_cast<Claim*>(std::as_const(*this).Find(key));
}

RowMark RowMarker::Mark(std::size_t row) const
{
    if (m_decided[row] != RowMark::Renames)
        return m_decided[row];
    const std::uint64_t destination = m_destinations[row];
    const Claim& claim = *Find(destination);
    if (claim.firstRow != row + 1)
        return RowMark::SameDestination;
    const bool exists = m_toOutput ? m_snapshot.HasOutput(destination) : m_snapshot.HasRelative(destination);
    return exists && !claim.movedAway ? RowMark::DestinationExists : RowMark::Renames;
}

void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
              std::vector<RowMark>& marks)
{
    marks.resize(rows.size(), RowMark::Unchanged);
    const RowMarker marker(rows, places, snapshot, marks);
    for (std::size_t row = 0; row < rows.size(); ++row)
        marks[row] = marker.Mark(row);
}
