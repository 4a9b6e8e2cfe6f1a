// A program built on an installed Venloc, the way another project would use it:
// it makes a small folder tree, walks it and checks what the library lists.
// Usage: venloc_consumer <folder to create the tree in>

#include <venloc/SerchFiles.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "venloc_consumer: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: venloc_consumer <folder>\n");
        return 2;
    }
    // On disk names are UTF-8; in the list they are CP932 bytes (写真 is 8E CA 90 5E).
    const fs::path root = fs::path(argv[1]) / "tree";
    fs::create_directories(root / "写真" / "deep");
    fs::create_directories(root / "empty");
    std::ofstream(root / "a.jpg") << "hello";
    std::ofstream(root / "b.txt") << "not listed";
    std::ofstream(root / "写真" / "c.jpg");
    std::ofstream(root / "写真" / "deep" / "d.jpg");

    const std::string photos = "\x8E\xCA\x90\x5E";
    const auto walker = std::make_unique<CSerchFiles>(root.c_str(), "jpg", 32);
    const std::vector<std::string> expected{
        "a.jpg", "*empty", "*" + photos, "\tc.jpg", "\t*deep", "\t\td.jpg"};
    check(*walker->gFc_GetListFiles() == expected, "the list is not the tree's folders and .jpg files");
    check(walker->gFc_GetNumOfDir() == 3 && walker->gFc_GetNumOfFile() == 3, "wrong counts");

    check(walker->gFc_GetTargetPath(5) == root.string() + "\\" + photos + "\\deep\\",
          "wrong folder of the deepest file");
    const CFileInfo info = walker->gFc_GetFileInfo(0);
    check(info.m_strFileTitle == "a" && info.m_dwFileSize == 5, "wrong file information for a.jpg");

    if (failures == 0)
        std::printf("venloc_consumer: the tree is listed as expected\n");
    return failures == 0 ? 0 : 1;
}
