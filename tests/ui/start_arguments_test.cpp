#include "StartArguments.h"

#include "Cp932Text.h"
#include "TestDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// A file:// address of a native path, every byte outside the plain ones encoded, as
// file managers write raw names.
std::string FileUrl(const std::string& path)
{
    // The slash is exempt from encoding so that the separators survive; the bytes of a Shift-JIS
    // name become %XX.
    return "file://" + QByteArray(path.data(), qsizetype(path.size())).toPercentEncoding("/").toStdString();
}

// photos holds a.jpg, sub/b.jpg, a raw Shift-JIS 写真.jpg and an empty folder.
class StartArgumentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir.file("photos/a.jpg");
        dir.file("photos/sub/b.jpg");
        dir.file("photos/" + Sjis("写真") + ".jpg");
        dir.folder("photos/empty");
    }
    std::string Photos(const std::string& rest = "") { return dir.path("photos") + rest; }

    TestDir dir;
};

struct StartCase {
    const char* what;
    std::vector<std::string> arguments; // relative to photos, "%" before a file:// one
    // An empty string already means photos itself, so no folder needs a mark of its own.
    std::string folder;                 // relative to photos, "-" for none
    std::vector<std::string> files;
    std::vector<std::string> refused; // relative to photos
};

TEST_F(StartArgumentsTest, TellsAFolderFromFilesAndRefusesTheRest)
{
    const std::string raw = Sjis("写真") + ".jpg";
    // Files set the folder to their deepest common one: sub/b.jpg with a.jpg gives photos, while
    // b.jpg named twice gives photos/sub and stays listed twice.
    const StartCase cases[] = {
        {"nothing", {}, "-", {}, {}},
        {"a folder", {""}, "", {}, {}},
        {"a folder with a slash after it", {"/sub/"}, "/sub", {}, {}},
        {"a folder as an address", {"%/sub"}, "/sub", {}, {}},
        {"files of two folders", {"/sub/b.jpg", "/a.jpg"}, "", {"sub/b.jpg", "a.jpg"}, {}},
        {"files of one folder", {"/sub/b.jpg", "/sub/../sub/b.jpg"}, "/sub", {"b.jpg", "b.jpg"}, {}},
        {"a raw name as an address", {"%/" + raw}, "", {raw}, {}},
        {"files beside a folder and a missing path", {"/a.jpg", "/empty", "/gone.jpg"}, "", {"a.jpg"},
         {"/empty", "/gone.jpg"}},
        {"a missing path alone", {"/gone"}, "-", {}, {"/gone"}},
        {"two folders", {"/sub", "/empty"}, "-", {}, {"/sub", "/empty"}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument.starts_with('%') ? FileUrl(Photos(argument.substr(1))) : Photos(argument));
        const StartTarget target = ReadStartArguments(arguments);
        EXPECT_EQ(target.folder, c.folder == "-" ? std::string() : Photos(c.folder));
        EXPECT_EQ(target.files, c.files);
        // Refused paths are expected in full, unlike files, which are relative to the folder
        // found.
        std::vector<std::string> refused;
        for (const std::string& path : c.refused)
            refused.push_back(Photos(path));
        EXPECT_EQ(target.refused, refused);
    }
}

} // namespace
