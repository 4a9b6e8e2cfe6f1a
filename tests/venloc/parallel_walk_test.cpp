// The walk reads the folders of a tree in parallel; its list must be exactly the
// list of reading them one after another on one thread, and what the host gets.

#include "FolderWalk.h"
#include "WalkResult.h"

#include "TestDir.h"

#include <gtest/gtest.h>

namespace {

// Three levels of folders with Japanese names (several with a second byte 0x5C or
// 0x7E in CP932), each folder holding files the list admits, files it leaves out
// (a "*" in the name, a name with no CP932 form, another extension) and links.
void MakeTree(TestDir& dir)
{
    const char* folders[] = {"ソウル", "表計算", "旅行", "a*b", "Zeta", "能力"};
    const char* files[] = {"IMG_0001.jpg", "ダンス~表_3.jpg", "予定表.JPG", "mid*star.jpg",
                           "caf\xC3\xA9.jpg", "notes.txt", "2006-05-03_旅行_1.jpeg"};
    std::vector<std::string> level{""};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> next;
        for (const std::string& folder : level) {
            for (const char* file : files)
                dir.file(folder + file);
            for (const char* sub : folders)
                next.push_back(folder + sub + std::to_string(depth) + "/");
        }
        level = std::move(next);
    }
    for (const std::string& folder : level)
        dir.file(folder + "leaf.jpg");
    dir.link(dir.path("ソウル0"), "表計算0/link");
    dir.folder("*hidden");
}

CStringArray WalkTree(const std::string& root, unsigned depthLimit, venloc::Threads threads,
                      venloc::WalkCounts& counts)
{
    CStringArray list;
    counts = venloc::WalkTree(root, "jpg JPG jpeg", 0, depthLimit, threads, list);
    return list;
}

TEST(ParallelWalk, ListsExactlyWhatTheWalkOnOneThreadLists)
{
    TestDir dir;
    MakeTree(dir);
    for (const unsigned depth : {0u, 1u, 2u, 32u}) {
        venloc::WalkCounts serialCounts;
        venloc::WalkCounts parallelCounts;
        const CStringArray serial = WalkTree(dir.path(), depth, venloc::Threads::One, serialCounts);
        const CStringArray parallel = WalkTree(dir.path(), depth, venloc::Threads::All, parallelCounts);
        EXPECT_EQ(parallel, serial) << "depth " << depth;
        EXPECT_EQ(parallelCounts.folders, serialCounts.folders);
        EXPECT_EQ(parallelCounts.files, serialCounts.files);
        EXPECT_EQ(parallelCounts.leftOut, serialCounts.leftOut);

        const WalkResult host = walk(dir.path(), "jpg JPG jpeg", depth);
        EXPECT_EQ(host.lines, std::vector<std::string>(serial.begin(), serial.end()));
        EXPECT_EQ(host.folders, serialCounts.folders);
        EXPECT_EQ(host.leftOut, serialCounts.leftOut);
    }
    // The tree is large enough for the order to matter: 259 folders, 388 files. Depth
    // first, each folder in CP932 byte order: digits, then upper case, so the root's
    // first folder line is "Zeta0", followed by its own entries one level down.
    venloc::WalkCounts counts;
    const CStringArray list = WalkTree(dir.path(), 32, venloc::Threads::All, counts);
    EXPECT_EQ(counts.folders, 259u);
    EXPECT_EQ(counts.files, 388u);
    // Per folder with files "mid*star.jpg" and the name with no CP932 form, and "*hidden".
    EXPECT_EQ(counts.leftOut, 43u * 2 + 1);
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(list[0], "2006-05-03_\x97\xB7\x8Ds_1.jpeg");
    EXPECT_EQ(list[1], "IMG_0001.jpg");
    EXPECT_EQ(list[2], "*Zeta0");
    EXPECT_EQ(list[3], "\t2006-05-03_\x97\xB7\x8Ds_1.jpeg");
}

} // namespace
