// Venloc's list queries over arbitrary list lines. The walker's own list of a small
// tree is swapped for the input's lines (the list is the one the host reads through
// gFc_GetListFiles), and every entry is asked for its folder and its file information.
//
// Input: one byte that picks how the root path is spelt, then the lines.
//
// Checked: the folder path is the root, one backslash unless the root ends with a
// whole one, and the names of the folders that hold the entry, each followed by a
// backslash; for a list whose levels rise one at a time (every list the walker
// writes) those are exactly the names of the nearest earlier entries one level up;
// the file information names the entry's own path and title when the file system
// holds it and is empty when it does not.

#include "FuzzCheck.h"
#include "FuzzTree.h"
#include "ListLines.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "venloc/SerchFiles.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxLines = 64;

struct RootSpelling {
    const char* suffix;     // after the tree's folder, CP932
    bool endsWithBackslash; // whether it ends with a whole "\"
};

// The trail byte of ソ (0x83 0x5C) is no backslash; a "/" counts as none either.
constexpr RootSpelling kRoots[] = {
    {"", false}, {"\\", true}, {"/", false}, {"/\x83\x5C", false}, {"/\x83\x5C\\", true},
};

// A few real entries, so that some of the arbitrary lines name existing files.
const FuzzTree& Tree()
{
    static const FuzzTree tree;
    static const bool filled = [] {
        for (const char* folder : {"/a/b/c", "/\xE3\x82\xBD/a"})
            std::filesystem::create_directories(tree.root() + folder);
        for (const char* file : {"/a/b/c/deep.jpg", "/a/x.jpg", "/top.jpg", "/photo.2004.jpg", "/\xE3\x82\xBD/in.jpg",
                                 "/\xE3\x82\xBD/a/b"})
            std::ofstream(tree.root() + file) << "x";
        return true;
    }();
    FUZZ_CHECK(filled);
    return tree;
}

// The same lines with every rise in level cut to one, as the walker writes them.
CStringArray RisingByOne(const CStringArray& lines)
{
    CStringArray out;
    std::size_t previous = 0;
    for (const CString& line : lines) {
        std::size_t level = LevelOf(line);
        const std::size_t allowed = out.empty() ? 0 : previous + 1;
        if (level > allowed)
            level = allowed;
        out.push_back(std::string(level, '\t') + std::string(line.substr(LevelOf(line))));
        previous = level;
    }
    return out;
}

void CheckEntry(CSerchFiles& walker, int index, const CString& root, const RootSpelling& spelling)
{
    const CString& line = (*walker.gFc_GetListFiles())[std::size_t(index)];
    const CString folder = walker.gFc_GetTargetPath(index);
    const CString start = root + (spelling.endsWithBackslash ? "" : "\\");
    FUZZ_CHECK(folder.compare(0, start.size(), start) == 0);
    FUZZ_CHECK(folder.back() == '\\');
    FUZZ_CHECK(folder == walker.gFc_GetTargetPath(index));

    const std::string_view name = NameOf(line);
    const CFileInfo info = walker.gFc_GetFileInfo(index);
    const bool held = platform::statPath(folder + CString(name)).has_value();
    if (held) {
        FUZZ_CHECK(info.m_strFilePath == folder + CString(name));
        const std::size_t dot = cp932::reverseFind(name, '.');
        FUZZ_CHECK(info.m_strFileTitle == name.substr(0, dot));
    } else {
        FUZZ_CHECK(info.m_strFilePath.empty() && info.m_strFileTitle.empty());
    }
}

// A forward walk with one name per level: the folder of an entry at level d is the
// root and the names last seen at levels 0 to d - 1.
void CheckAgainstForwardWalk(CSerchFiles& walker, const CString& root, const RootSpelling& spelling)
{
    const CStringArray& lines = *walker.gFc_GetListFiles();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t level = LevelOf(lines[i]);
        names.resize(level);
        CString expected = root + (spelling.endsWithBackslash ? "" : "\\");
        for (const std::string& name : names)
            expected += name + "\\";
        FUZZ_CHECK(walker.gFc_GetTargetPath(int(i)) == expected);
        names.emplace_back(NameOf(lines[i]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const RootSpelling& spelling = kRoots[data[0] % std::size(kRoots)];
    const CString root = Tree().root() + spelling.suffix;

    CSerchFiles walker(root.c_str(), "", 0);
    FUZZ_CHECK(walker.gFc_GetNumOfDir() + walker.gFc_GetNumOfFile() == walker.gFc_GetListFiles()->size());

    CStringArray lines;
    for (const std::string_view line : SplitLines(InputText(data + 1, size - 1), kMaxLines))
        lines.emplace_back(line);
    *walker.gFc_GetListFiles() = lines;
    for (int i = 0; i < int(lines.size()); ++i)
        CheckEntry(walker, i, root, spelling);

    *walker.gFc_GetListFiles() = RisingByOne(lines);
    CheckAgainstForwardWalk(walker, root, spelling);
    return 0;
}
