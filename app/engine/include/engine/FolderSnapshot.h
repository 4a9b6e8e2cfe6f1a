#pragma once

// The names in the destination folders as they were when each folder was first
// asked about since the last Clear: the session clears it on every list refill. The
// output folder is read again whenever its text changes.

#include "engine/NameSet.h"

#include "platform/diskrules.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

// What a snapshot knows of one folder. Its names are keyed as its disk compares them.
struct SnapshotFolder {
    // What a name of names stands for.
    static constexpr NameSet::Flags kFolder = 1;  // a folder of that name is there
    static constexpr NameSet::Flags kTwinned = 2; // the folder also holds it in another form, which stays taken

    bool exists = false;
    bool creatable = false; // missing, and 変換 can make it: one level, below a folder
    platform::DiskRules rules; // of its disk (of the folder above, where it is to be made)
    NameSet names;      // each entry's name as the disk compares it
    NameSet exactNames; // where the disk folds case: each entry's name byte for byte
};

class FolderSnapshot {
public:
    using Folder = SnapshotFolder;

    FolderSnapshot();
    FolderSnapshot(const FolderSnapshot&) = delete;
    FolderSnapshot& operator=(const FolderSnapshot&) = delete;
    ~FolderSnapshot();

    void Clear();

    // Starts reading folders below the target folder (relative texts, as column 0
    // holds them) on other threads, so that a list refill can go on meanwhile; the
    // next ReadRelative takes what they read.
    void Prefetch(const CString& targetDir, std::vector<CString> folders);

    // Makes sure the folders below the target folder (relative texts, as column 2
    // holds them) are known, reading those that are not, several at once.
    void ReadRelative(const CString& targetDir, const std::vector<std::string_view>& folders);
    // A folder ReadRelative has made known.
    const Folder& Relative(std::string_view folder) const { return m_relative.find(folder)->second; }
    // The output folder, read when its text is not the one last read.
    const Folder& Output(const CString& outputFolder);

private:
    using Folders = std::map<CString, Folder, std::less<>>;
    // The read of the folders that runs beside the caller until Collect.
    class PrefetchJob;

    // Waits for a prefetch and keeps what it read.
    void Collect();

    platform::DiskRulesCache m_disks;
    CString m_targetDir;
    Folders m_relative;
    std::unique_ptr<PrefetchJob> m_prefetch;
    CString m_prefetchTarget;
    bool m_outputRead = false;
    CString m_outputFolder;
    Folder m_output;
};
