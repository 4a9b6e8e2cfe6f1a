#pragma once

// The walk behind CSerchFiles: each folder is read and filtered on its own, the
// folders of a tree in parallel, and the list is then assembled in the walker's one
// order (depth first, each folder's entries in CP932 byte order), whatever order the
// folders were read in.

#include "ExtensionList.h"

#include "platform/nameform.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace venloc {

// What the list holds of one folder: its admitted entries in list order, their
// names packed into one text (a list of a million names so costs six bytes of
// bookkeeping per entry while the tree is read), and the part of each subfolder
// the walk enters.
struct FolderPart {
    struct Entry {
        std::uint16_t length; // of its name in names, which follows the name before
        bool isFolder;
        bool isLink; // a link to a folder: listed, never entered
        platform::NameForm form; // how the name is written on disk
    };
    // No file system has a name this long; a longer one is left out like any other
    // name the list cannot hold.
    static constexpr std::size_t kMaxNameLength = UINT16_MAX;
    struct Subfolder {
        std::size_t entry; // the index of its folder line in entries
        std::unique_ptr<FolderPart> part;
    };

    CString names;
    std::vector<Entry> entries;
    std::vector<Subfolder> subfolders;
    std::size_t folders = 0; // folder lines in entries
    std::size_t leftOut = 0; // entries left out that would have been listed
    bool unreadable = false; // the folder could not be listed, so nothing of it is
    unsigned level = 0;      // the level of its entries' lines
    // Assembly: the lines of this folder and everything below it, and where they begin.
    std::size_t treeLines = 0;
    std::size_t firstLine = 0;
};

// Reads one folder: its entries in CP932 byte order, without (but counting) the
// names the list cannot hold faithfully, folders always and files when the extension
// list admits them. An unreadable folder gives an empty part marked as such.
void ReadFolder(const CString& folder, const ExtensionList& extensions, FolderPart& part);

enum class Threads { One, All };

struct WalkCounts {
    std::uint32_t folders = 0;
    std::uint32_t files = 0;
    std::uint32_t leftOut = 0;
    std::uint32_t unreadable = 0; // folders that could not be listed
};

// Appends the list of the tree below root to list: root's own entries at level
// first, every subfolder entered (but no link) while its entries' level stays at or
// below depthLimit. With Threads::One every folder is read in turn on the calling
// thread; the list is the same either way. When forms is given, it grows with the
// list: the form each appended line's name has on disk, line for line.
WalkCounts WalkTree(const CString& root, const char* extensions, unsigned level, unsigned depthLimit,
                    Threads threads, CStringArray& list, std::vector<platform::NameForm>* forms = nullptr);

} // namespace venloc
