#include "FolderWalk.h"

#include "ListEncoding.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/handoff.h"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for_each.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>

namespace venloc {

void ReadFolder(const CString& folder, const ExtensionList& extensions, FolderPart& part)
{
    // The platform hands the entries back ordered by their names, and of names that
    // read alike only the one a path built from that name reaches.
    std::vector<platform::DirEntry> entries;
    std::vector<platform::LeftOutEntry> leftOut;
    if (!platform::listDirectory(folder, entries, &leftOut)) {
        part.unreadable = true;
        return;
    }

    // A file left out counts when it would have been listed; one whose extension
    // cannot be read either, only when every file is.
    for (const platform::LeftOutEntry& entry : leftOut) {
        part.leftOut += entry.isDirectory
            || (entry.extension ? extensions.admitsExtension(*entry.extension) : extensions.admitsEverything());
    }
    // Each entry is judged first and the names kept are then packed into room made
    // to measure, so that nothing is copied again and no spare room stays behind.
    enum Verdict : std::uint8_t { Skip, Folder, File };
    std::vector<Verdict> verdicts(entries.size(), Skip);
    std::size_t kept = 0;
    std::size_t namesSize = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const platform::DirEntry& entry = entries[i];
        const bool admitted = entry.isDirectory || extensions.admits(entry.name);
        // A leading "*" is what marks a folder line, so such a name cannot be listed
        // without being misread. Inside a parsed file name "*" stands for the
        // specified delimiter string, so a file whose own name holds one would be
        // renamed to a name it never had. Like every other name the list cannot hold,
        // such names are left out and counted.
        const bool holdable = entry.name.front() != kFolderMark && entry.name.size() <= FolderPart::kMaxNameLength &&
                              (entry.isDirectory || cp932::find(entry.name, kFolderMark) == cp932::npos);
        if (!holdable) {
            part.leftOut += admitted;
            continue;
        }
        if (!admitted)
            continue;
        verdicts[i] = entry.isDirectory ? Folder : File;
        ++kept;
        namesSize += entry.name.size();
    }
    part.names.reserve(namesSize);
    part.entries.reserve(kept);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (verdicts[i] == Skip)
            continue;
        const bool isFolder = verdicts[i] == Folder;
        part.names += entries[i].name;
        part.entries.push_back(
            {std::uint16_t(entries[i].name.size()), isFolder, isFolder && entries[i].isSymlink, entries[i].form});
        part.folders += isFolder;
    }
}

namespace {

// The fewest folders a walk keeps in flight, however few cores it may use: enough
// that a cold walk on two cores is bound by its processors rather than by the disk,
// and no more threads than a walk on a machine of 16 cores has anyway, so that their
// memory is what the walk costs there.
constexpr int kFewestFoldersInFlight = 16;

// Reads a folder and, below it, every subfolder the depth limit admits; with a task
// group each subfolder is read as a task of its own.
class TreeReader {
public:
    TreeReader(const char* extensions, unsigned depthLimit, tbb::task_group* tasks)
        : m_extensions(extensions)
        , m_depthLimit(depthLimit)
        , m_tasks(tasks)
    {
    }

    void Read(const CString& folder, unsigned level, FolderPart& part)
    {
        part.level = level;
        ReadFolder(folder, m_extensions, part);
        if (level + 1 > m_depthLimit)
            return;
        part.subfolders.reserve(part.folders);
        std::size_t nameBegin = 0;
        for (std::size_t i = 0; i < part.entries.size(); ++i) {
            const FolderPart::Entry entry = part.entries[i];
            const std::string_view name = std::string_view(part.names).substr(nameBegin, entry.length);
            nameBegin += entry.length;
            // A link to a folder is listed but never entered: followed, it could lead
            // back up the tree and list the same files again, or forever.
            if (!entry.isFolder || entry.isLink)
                continue;
            FolderPart& below = *part.subfolders.emplace_back(FolderPart::Subfolder{i, std::make_unique<FolderPart>()}).part;
            CString path = folder;
            path += '\\';
            path += name;
            if (m_tasks) {
                m_tasks->run(handoff::Handed(
                    [this, path = std::move(path), level, &below] { Read(path, level + 1, below); }, &m_done));
            } else {
                Read(path, level + 1, below);
            }
        }
    }

    // Reads the whole tree below root, each folder as a task of the group, and waits.
    void ReadAll(const CString& root, unsigned level, FolderPart& tree)
    {
        m_tasks->run_and_wait(handoff::Handed([&] { Read(root, level, tree); }, &m_done));
        handoff::Acquire(&m_done);
    }

private:
    const ExtensionList m_extensions;
    const unsigned m_depthLimit;
    tbb::task_group* const m_tasks;
    const char m_done = 0; // the token of the tasks' ends
};

// Counts each part's lines with everything below it, and collects the parts.
std::size_t CountLines(FolderPart& part, WalkCounts& counts, std::vector<FolderPart*>& parts)
{
    parts.push_back(&part);
    counts.folders += std::uint32_t(part.folders);
    counts.files += std::uint32_t(part.entries.size() - part.folders);
    counts.leftOut += std::uint32_t(part.leftOut);
    counts.unreadable += part.unreadable;
    part.treeLines = part.entries.size();
    for (FolderPart::Subfolder& subfolder : part.subfolders)
        part.treeLines += CountLines(*subfolder.part, counts, parts);
    return part.treeLines;
}

// Gives each part the line its entries begin at: a folder's line is followed by the
// lines of everything below it, then by the folder's next entry.
void PlaceLines(FolderPart& part, std::size_t firstLine)
{
    part.firstLine = firstLine;
    std::size_t line = firstLine;
    std::size_t entry = 0;
    for (FolderPart::Subfolder& subfolder : part.subfolders) {
        line += subfolder.entry + 1 - entry;
        entry = subfolder.entry + 1;
        PlaceLines(*subfolder.part, line);
        line += subfolder.part->treeLines;
    }
}

// Writes one part's own lines (and their forms, when asked) into their places and
// lets its names go.
void WriteLines(FolderPart& part, CStringArray& list, std::vector<platform::NameForm>* forms)
{
    std::size_t line = part.firstLine;
    auto subfolder = part.subfolders.begin();
    std::size_t nameBegin = 0;
    for (std::size_t i = 0; i < part.entries.size(); ++i) {
        const FolderPart::Entry entry = part.entries[i];
        if (forms)
            (*forms)[line] = entry.form;
        list[line++] = listLine(part.level, std::string_view(part.names).substr(nameBegin, entry.length), entry.isFolder);
        nameBegin += entry.length;
        if (subfolder != part.subfolders.end() && subfolder->entry == i)
            line += (subfolder++)->part->treeLines;
    }
    CString().swap(part.names);
    std::vector<FolderPart::Entry>().swap(part.entries);
}

} // namespace

WalkCounts WalkTree(const CString& root, const char* extensions, unsigned level, unsigned depthLimit,
                    Threads threads, CStringArray& list, std::vector<platform::NameForm>* forms)
{
    FolderPart tree;
    if (threads == Threads::All) {
        // Reading a folder that is not in the cache waits for the disk, and a thread
        // that waits leaves its core idle: with one folder in flight per core, a cold
        // walk on two cores keeps two requests at a disk that would serve many at
        // once. So the folders are read in an arena of at least kFewestFoldersInFlight
        // threads (the pool is allowed that many while the walk runs); a warm walk
        // loses nothing by it, since its threads then take turns on the cores.
        const int inFlight = std::max(tbb::info::default_concurrency(), kFewestFoldersInFlight);
        const tbb::global_control allowed(tbb::global_control::max_allowed_parallelism, std::size_t(inFlight));
        tbb::task_arena arena(inFlight);
        arena.execute([&] {
            tbb::task_group tasks;
            TreeReader(extensions, depthLimit, &tasks).ReadAll(root, level, tree);
        });
    } else {
        TreeReader(extensions, depthLimit, nullptr).Read(root, level, tree);
    }

    WalkCounts counts;
    std::vector<FolderPart*> parts;
    const std::size_t lines = CountLines(tree, counts, parts);
    PlaceLines(tree, list.size());
    list.resize(list.size() + lines);
    if (forms)
        forms->resize(list.size());
    // Every part writes only its own lines, so the parts can be written at once.
    if (threads == Threads::All) {
        tbb::parallel_for_each(parts.begin(), parts.end(),
                               handoff::Handed([&list, forms](FolderPart* part) { WriteLines(*part, list, forms); }, &list));
        handoff::Acquire(&list);
    } else {
        for (FolderPart* part : parts)
            WriteLines(*part, list, forms);
    }
    return counts;
}

} // namespace venloc
