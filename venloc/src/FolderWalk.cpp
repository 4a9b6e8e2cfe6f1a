#include "FolderWalk.h"

#include "ListEncoding.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/handoff.h"

#include <tbb/parallel_for_each.h>
#include <tbb/task_group.h>

namespace venloc {

void ReadFolder(const CString& folder, const ExtensionList& extensions, FolderPart& part)
{
    // The platform hands the entries back ordered by their names, and of names that
    // read alike only the one a path built from that name reaches.
    std::vector<platform::DirEntry> entries;
    std::vector<platform::LeftOutEntry> leftOut;
    if (!platform::listDirectory(folder, entries, &leftOut))
        return;

    // A file left out counts when it would have been listed; one whose extension
    // cannot be read either, only when every file is.
    for (const platform::LeftOutEntry& entry : leftOut) {
        part.leftOut += entry.isDirectory
            || (entry.extension ? extensions.admitsExtension(*entry.extension) : extensions.admitsEverything());
    }
    const auto keep = [&part](const platform::DirEntry& entry, bool isFolder) {
        part.names += entry.name;
        part.entries.push_back({part.names.size(), isFolder, isFolder && entry.isSymlink});
    };
    for (const platform::DirEntry& entry : entries) {
        // A leading "*" is what marks a folder line, so such a name cannot be listed
        // without being misread; like every other name the list cannot hold, it is
        // left out and counted.
        if (entry.name.front() == kFolderMark) {
            part.leftOut += entry.isDirectory || extensions.admits(entry.name);
            continue;
        }
        if (entry.isDirectory) {
            keep(entry, true);
            ++part.folders;
        } else if (cp932::find(entry.name, kFolderMark) != cp932::npos) {
            // Inside a parsed file name "*" stands for the specified delimiter string,
            // so a file whose own name holds one would be renamed to a name it never
            // had. Such a name cannot be held faithfully and is left out too.
            part.leftOut += extensions.admits(entry.name);
        } else if (extensions.admits(entry.name)) {
            keep(entry, false);
        }
    }
    part.names.shrink_to_fit();
    part.entries.shrink_to_fit();
}

namespace {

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
        for (std::size_t i = 0; i < part.entries.size(); ++i) {
            // A link to a folder is listed but never entered: followed, it could lead
            // back up the tree and list the same files again, or forever.
            if (!part.entries[i].isFolder || part.entries[i].isLink)
                continue;
            FolderPart& below = *part.subfolders.emplace_back(FolderPart::Subfolder{i, std::make_unique<FolderPart>()}).part;
            CString path = folder;
            path += '\\';
            path += part.name(i);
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

// Writes one part's own lines into their places and lets its names go.
void WriteLines(FolderPart& part, CStringArray& list)
{
    std::size_t line = part.firstLine;
    auto subfolder = part.subfolders.begin();
    for (std::size_t i = 0; i < part.entries.size(); ++i) {
        list[line++] = listLine(part.level, part.name(i), part.entries[i].isFolder);
        if (subfolder != part.subfolders.end() && subfolder->entry == i)
            line += (subfolder++)->part->treeLines;
    }
    CString().swap(part.names);
    std::vector<FolderPart::Entry>().swap(part.entries);
}

} // namespace

WalkCounts WalkTree(const CString& root, const char* extensions, unsigned level, unsigned depthLimit,
                    Threads threads, CStringArray& list)
{
    FolderPart tree;
    if (threads == Threads::All) {
        tbb::task_group tasks;
        TreeReader(extensions, depthLimit, &tasks).ReadAll(root, level, tree);
    } else {
        TreeReader(extensions, depthLimit, nullptr).Read(root, level, tree);
    }

    WalkCounts counts;
    std::vector<FolderPart*> parts;
    const std::size_t lines = CountLines(tree, counts, parts);
    PlaceLines(tree, list.size());
    list.resize(list.size() + lines);
    // Every part writes only its own lines, so the parts can be written at once.
    if (threads == Threads::All) {
        tbb::parallel_for_each(parts.begin(), parts.end(),
                               handoff::Handed([&list](FolderPart* part) { WriteLines(*part, list); }, &list));
        handoff::Acquire(&list);
    } else {
        for (FolderPart* part : parts)
            WriteLines(*part, list);
    }
    return counts;
}

} // namespace venloc
