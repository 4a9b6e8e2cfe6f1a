// Venloc's walker over names from outside: the input's entries are made on disk
// under a temporary root, with their names as raw bytes (any byte a Linux name may
// hold), then walked and every listed entry is asked for its path.
//
// Input: a first line (a byte that picks the depth limit, then the extension list),
// then one entry per line: a byte that picks its kind (file, folder, link to a
// folder, dangling link) and the folder it goes into (the root or a folder made
// before it), then its name.
//
// Checked: the counts add up to the list; levels rise one at a time, only below a
// folder line and never past the limit; names in one folder are in strictly rising
// order, so no two rows look alike; every entry's path leads to exactly the entry
// the walker saw, of the kind its line says, inside the folder it is listed under,
// and no two entries lead to the same one; the file information finds every entry a
// lookup can reach; every entry the walk sees is listed or counted as left out; and
// with no extension list every entry with a plain ASCII name inside the limit is
// listed.

#include "FuzzCheck.h"
#include "FuzzTree.h"
#include "ListLines.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "venloc/SerchFiles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxEntries = 16;
constexpr unsigned kDepthLimits[] = {0, 1, 2, 32};

enum class Kind { File, Folder, FolderLink, DanglingLink };

using Identity = std::pair<dev_t, ino_t>;

struct Made {
    Kind kind;
    int level;  // 0 for an entry of the root
    bool plain; // it and every folder above it have a plain ASCII name
    std::optional<Identity> parent; // none for an entry of the root
};

std::optional<Identity> IdentityOf(const std::string& nativePath)
{
    struct stat st {};
    if (lstat(nativePath.c_str(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// A name no rule of the walker can refuse: printable ASCII without "\" and "*".
bool PlainName(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '*'; });
}

struct Folder {
    std::string path;
    int level; // of the entries inside it
    bool plain;
    std::optional<Identity> identity; // none for the root
};

// Makes the entries; those the file system refuses (a name taken twice, too long) are
// left out. Returns what was made, by identity.
std::map<Identity, Made> MakeEntries(const std::vector<std::string_view>& lines, const std::string& root)
{
    std::map<Identity, Made> made;
    std::vector<Folder> folders = {{root, 0, true, std::nullopt}};
    for (std::size_t i = 1; i < lines.size() && i <= kMaxEntries; ++i) {
        if (lines[i].empty())
            continue;
        const auto pick = static_cast<unsigned char>(lines[i][0]);
        const Kind kind = static_cast<Kind>(pick % 4);
        const Folder parent = folders[pick / 4 % folders.size()];
        std::string name(lines[i].substr(1, 255));
        std::replace(name.begin(), name.end(), '/', '_');
        std::replace(name.begin(), name.end(), '\0', '_');
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string path = parent.path + "/" + name;
        bool ok = false;
        switch (kind) {
        case Kind::File: {
            const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            ok = fd >= 0 && close(fd) == 0;
            break;
        }
        case Kind::Folder:
            ok = mkdir(path.c_str(), 0755) == 0;
            break;
        case Kind::FolderLink:
            ok = symlink(".", path.c_str()) == 0;
            break;
        case Kind::DanglingLink:
            ok = symlink("nowhere", path.c_str()) == 0;
            break;
        }
        if (!ok)
            continue;
        const bool plain = parent.plain && PlainName(name);
        const Identity identity = *IdentityOf(path);
        made[identity] = {kind, parent.level, plain, parent.identity};
        if (kind == Kind::Folder)
            folders.push_back({path, parent.level + 1, plain, identity});
    }
    return made;
}

void CheckShape(CSerchFiles& walker, unsigned depth)
{
    const CStringArray& lines = *walker.gFc_GetListFiles();
    FUZZ_CHECK(walker.gFc_GetNumOfDir() + walker.gFc_GetNumOfFile() == lines.size());
    std::size_t folders = 0;
    // The last name seen at each level, to compare siblings.
    std::vector<std::string> last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t level = LevelOf(line);
        const bool isFolder = IsFolderLine(line);
        const std::string_view name = NameOf(line);
        folders += isFolder ? 1 : 0;
        FUZZ_CHECK(level <= depth);
        FUZZ_CHECK(i == 0 ? level == 0 : level <= LevelOf(lines[i - 1]) + 1);
        if (i > 0 && level == LevelOf(lines[i - 1]) + 1)
            FUZZ_CHECK(lines[i - 1][level - 1] == '*');
        FUZZ_CHECK(!name.empty() && name.front() != '*' && name.find('\t') == std::string_view::npos);
        if (!isFolder)
            FUZZ_CHECK(cp932::find(name, '*') == cp932::npos);
        // Entering a deeper level starts a new folder's names; a sibling must come after.
        last.resize(level + 1);
        if (i > 0 && level <= LevelOf(lines[i - 1]))
            FUZZ_CHECK(last[level] < std::string(name));
        last[level] = name;
    }
    FUZZ_CHECK(folders == walker.gFc_GetNumOfDir());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto lines = SplitLines(InputText(data, size), kMaxEntries + 2);
    const std::string_view control = lines[0];
    const unsigned depth = kDepthLimits[control.empty() ? 3 : static_cast<unsigned char>(control[0]) % 4];
    const CString exts = control.size() > 1 ? CString(control.substr(1)) : CString();

    FuzzTree tree;
    const std::map<Identity, Made> made = MakeEntries(lines, tree.root());
    const auto root = platform::internalPath(tree.root());
    FUZZ_CHECK(root.has_value());

    CSerchFiles walker(root->c_str(), exts.c_str(), depth);
    CheckShape(walker, depth);

    const CStringArray& list = *walker.gFc_GetListFiles();
    std::map<Identity, std::size_t> listed;
    // What each level's folder line led to, so that an entry is seen to lie in the
    // very folder it is listed under (and not in a twin whose name reads alike).
    std::vector<Identity> holders;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t level = LevelOf(list[i]);
        const bool isFolder = IsFolderLine(list[i]);
        const CString path = walker.gFc_GetTargetPath(int(i)) + CString(NameOf(list[i]));
        const auto native = platform::nativePath(path);
        FUZZ_CHECK(native.has_value());
        const auto identity = IdentityOf(*native);
        FUZZ_CHECK(identity.has_value());
        const auto entry = made.find(*identity);
        FUZZ_CHECK(entry != made.end());
        FUZZ_CHECK(listed.emplace(*identity, i).second);
        const Kind kind = entry->second.kind;
        FUZZ_CHECK(isFolder == (kind == Kind::Folder || kind == Kind::FolderLink));
        FUZZ_CHECK(level == std::size_t(entry->second.level));
        holders.resize(level);
        FUZZ_CHECK(entry->second.parent == (level == 0 ? std::nullopt : std::optional(holders[level - 1])));
        holders.push_back(*identity);

        const CFileInfo info = walker.gFc_GetFileInfo(int(i));
        FUZZ_CHECK(info.m_strFilePath == (kind == Kind::DanglingLink ? CString() : path));
    }

    // The walk sees what lies in the folders it enters; each entry it sees is listed
    // or counted as left out (a file only when the extension list admits it).
    std::size_t seen = 0;
    for (const auto& [identity, entry] : made) {
        if (unsigned(entry.level) <= depth && (!entry.parent || listed.count(*entry.parent) == 1))
            ++seen;
        if (exts.empty() && entry.plain && unsigned(entry.level) <= depth)
            FUZZ_CHECK(listed.count(identity) == 1);
    }
    const std::size_t accounted = list.size() + walker.gFc_GetNumOfLeftOut();
    FUZZ_CHECK(exts.empty() ? accounted == seen : accounted <= seen);
    return 0;
}
