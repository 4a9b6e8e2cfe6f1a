#include "platform/fileidentity.h"

#include "Cp932Text.h"
#include "FuseDisk.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FileIdentity;

// Where the files are: the disk of the temporary folder (ext4 here), tmpfs, whose
// listings the reader trusts, and exFAT through FUSE, whose listings it does not.
enum class Disk { TempFolder, SharedMemory, ExFat };

struct Place {
    std::unique_ptr<FuseDisk> fuse;
    std::unique_ptr<TestDir> dir;
    std::string root;
    std::string whyNot;
};

Place MakePlace(Disk disk)
{
    Place place;
    if (disk == Disk::ExFat) {
        place.fuse = std::make_unique<FuseDisk>(DiskFormat::ExFat);
        if (!place.fuse->mounted())
            place.whyNot = place.fuse->whyNot();
        place.root = place.fuse->path();
        return place;
    }
    place.dir = disk == Disk::SharedMemory ? std::make_unique<TestDir>("/dev/shm") : std::make_unique<TestDir>();
    place.root = place.dir->path();
    return place;
}

class IdentityReaderOn : public ::testing::TestWithParam<Disk> {};

// The reader answers what a look-up of each file answers: for names in UTF-8 in two
// folders, named in turn, one of them beside a raw Shift-JIS twin; for a name on disk
// only in raw Shift-JIS; for a file made after its folder was read; and nothing for a
// name that is not there.
TEST_P(IdentityReaderOn, AnswersWhatALookUpOfEachFileAnswers)
{
    const Place place = MakePlace(GetParam());
    if (!place.whyNot.empty())
        GTEST_SKIP() << place.whyNot;
    const bool rawNames = GetParam() != Disk::ExFat; // exFAT holds UTF-16 names only
    auto make = [&](const std::string& relative) {
        std::FILE* file = std::fopen((place.root + "/" + relative).c_str(), "w");
        ASSERT_NE(file, nullptr) << relative;
        std::fputs(relative.c_str(), file);
        std::fclose(file);
    };
    ASSERT_EQ(mkdir((place.root + "/写真").c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_EQ(mkdir((place.root + "/memo").c_str(), 0755), 0);
    const std::vector<std::string> files = {"写真/一.jpg", "写真/二.jpg", "写真/表.txt", "memo/a.txt", "memo/b.txt"};
    for (const std::string& file : files)
        make(file);
    if (rawNames) {
        make("写真/\x95\x5C.txt"); // 表.txt in raw Shift-JIS, beside its UTF-8 twin
        make("写真/\x83\x5C.txt");
    }

    const CString root = *platform::internalPath(place.root);
    auto internal = [&](const std::string& utf8Relative) {
        std::string path = Sjis(utf8Relative);
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        return root + "\\" + CString(path);
    };
    std::vector<CString> paths;
    for (const std::string& file : files)
        paths.push_back(internal(file));
    // The folders named alternately, as a plan of two folders may.
    std::swap(paths[1], paths[3]);

    platform::IdentityReader reader;
    platform::PathResolver lookUps;
    for (const CString& path : paths) {
        const auto expected = platform::fileIdentity(path, lookUps);
        ASSERT_TRUE(expected) << path;
        EXPECT_EQ(reader.identity(path), expected) << path;
    }
    if (rawNames) {
        const CString raw = internal("写真/ソ.txt"); // on disk only in raw Shift-JIS
        const auto rawFile = platform::fileIdentity(raw, lookUps);
        ASSERT_TRUE(rawFile);
        EXPECT_EQ(reader.identity(raw), rawFile);
    }
    make("写真/三.jpg");
    EXPECT_EQ(reader.identity(internal("写真/三.jpg")), platform::fileIdentity(internal("写真/三.jpg"), lookUps));
    EXPECT_EQ(reader.identity(internal("写真/四.jpg")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Disks, IdentityReaderOn,
                         ::testing::Values(Disk::TempFolder, Disk::SharedMemory, Disk::ExFat),
                         [](const auto& info) {
                             return std::string(info.param == Disk::TempFolder     ? "TempFolder"
                                                : info.param == Disk::SharedMemory ? "SharedMemory"
                                                                                   : "ExFat");
                         });

} // namespace
