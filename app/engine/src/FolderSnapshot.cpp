#include "engine/FolderSnapshot.h"

#include "engine/NameKeys.h"

#include "ParallelChunks.h"

#include "platform/fileaccess.h"
#include "platform/filesystem.h"

#include <utility>

namespace {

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
    std::size_t textBytes = 0;
    for (const platform::DirEntry& entry : entries)
        textBytes += entry.name.size();
    folder.names.Reserve(entries.size(), textBytes);
    for (const platform::DirEntry& entry : entries) {
        const NameSet::Flags flags = (entry.isDirectory ? SnapshotFolder::kFolder : 0)
            | (entry.hasTwin ? SnapshotFolder::kTwinned : 0);
        if (folding == platform::CaseFolding::None) {
            folder.names.Insert(namekeys::NameKey(folderKey, entry.name), entry.name, flags);
        } else {
            const std::string compared = platform::comparedName(entry.name, folding);
            folder.names.Insert(namekeys::NameKey(folderKey, compared), compared, flags);
            folder.exactNames.Insert(namekeys::NameKey(folderKey, entry.name), entry.name);
        }
    }
}

// Reads the folders below the target folder, several at once: after a refill every
// folder of the list is new, and listing them all one by one would take as long
// again as the walk.
template <class Texts>
std::map<CString, SnapshotFolder, std::less<>> ReadFolders(const CString& targetDir, const Texts& folders,
                                                            platform::DiskRulesCache& disks)
{
    std::vector<SnapshotFolder> read(folders.size());
    ForChunks(folders.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            ReadFolder(targetDir + '\\' + CString(folders[i]), namekeys::FolderKey(folders[i]), disks, read[i]);
    });
    std::map<CString, SnapshotFolder, std::less<>> byText;
    for (std::size_t i = 0; i < folders.size(); ++i)
        byText.emplace(CString(folders[i]), std::move(read[i]));
    return byText;
}

} // namespace

class FolderSnapshot::PrefetchJob : public BackgroundJob<Folders> {};

FolderSnapshot::FolderSnapshot()
    : m_prefetch(std::make_unique<PrefetchJob>())
{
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
    m_prefetchTarget = targetDir;
    // The snapshot waits for the prefetch before its disks' rules go.
    m_prefetch->Start([this, targetDir, folders = std::move(folders)] { return ReadFolders(targetDir, folders, m_disks); });
}

void FolderSnapshot::Collect()
{
    if (!m_prefetch->Running())
        return;
    Folders read = m_prefetch->Wait();
    if (m_prefetchTarget != m_targetDir) {
        m_relative.clear();
        m_targetDir = m_prefetchTarget;
    }
    m_relative.merge(read);
}

void FolderSnapshot::ReadRelative(const CString& targetDir, const std::vector<std::string_view>& folders)
{
    Collect();
    if (targetDir != m_targetDir) {
        m_relative.clear();
        m_targetDir = targetDir;
    }
    std::vector<std::string_view> unknown;
    for (const std::string_view folder : folders) {
        if (m_relative.find(folder) == m_relative.end())
            unknown.push_back(folder);
    }
    m_relative.merge(ReadFolders(targetDir, unknown, m_disks));
}

const FolderSnapshot::Folder& FolderSnapshot::Output(const CString& outputFolder)
{
    if (!m_outputRead || outputFolder != m_outputFolder) {
        m_output = {};
        m_outputFolder = outputFolder;
        ReadFolder(outputFolder, namekeys::kOutputFolder, m_disks, m_output);
        // 変換 offers to make a missing output folder, one level below a folder.
        m_output.creatable = !m_output.exists && platform::canMakeDirectory(outputFolder);
        m_outputRead = true;
    }
    return m_output;
}
