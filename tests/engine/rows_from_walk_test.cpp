#include "engine/RowsFromWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct PathAndName {
    std::string path;
    std::string name;
    friend bool operator==(const PathAndName&, const PathAndName&) = default;
};

std::vector<PathAndName> PathsAndNames(const WalkRows& walked)
{
    std::vector<PathAndName> out;
    for (const ListRow& row : walked.rows) {
        EXPECT_EQ(row[kOutputPath], "");
        EXPECT_EQ(row[kConvertedName], "");
        out.push_back({row[kCurrentPath], row[kCurrentName]});
    }
    return out;
}

// The rows as a plain reading of the list gives them, one line after another, then
// ordered as inserting them one by one by path would.
std::vector<PathAndName> Expected(const CStringArray& list)
{
    std::vector<PathAndName> rows;
    std::vector<std::string> stack;
    for (const CString& line : list) {
        const std::size_t level = std::min(line.find_first_not_of('\t'), line.size());
        stack.resize(std::min(level, stack.size()));
        const std::string name = line.substr(level);
        if (!name.empty() && name[0] == '*') {
            stack.push_back(name.substr(1));
            continue;
        }
        std::string path;
        for (const std::string& folder : stack)
            path += "\\" + folder;
        rows.push_back({path, name});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const PathAndName& a, const PathAndName& b) { return a.path < b.path; });
    return rows;
}

TEST(RowsFromWalk, OrdersByFolderAndKeepsEachFolderInWalkOrder)
{
    // \x83\x5c is ソ, whose trail byte is a backslash; \x82\xa0 is あ, whose lead byte
    // sorts after every ASCII byte.
    CStringArray list = {
        "b.jpg",          "*Z",          "\tz1.jpg",       "\t*A",       "\t\ta1.jpg",
        "\tz2.jpg",       "*\x82\xa0",   "\t\x83\x5c.jpg", "a.jpg",      "*B",
        "\t*Deep",        "\t\t\t\tdeeper-line-counts-one-level.jpg", "\t*Empty", "*\x83\x5c", "\tso.jpg",
        "\t",
    };
    const std::vector<PathAndName> expected = {
        {"", "b.jpg"},
        {"", "a.jpg"},
        {"\\B\\Deep", "deeper-line-counts-one-level.jpg"},
        {"\\Z", "z1.jpg"},
        {"\\Z", "z2.jpg"},
        {"\\Z\\A", "a1.jpg"},
        {"\\\x82\xa0", "\x83\x5c.jpg"},
        {"\\\x83\x5c", "so.jpg"},
        {"\\\x83\x5c", ""},
    };
    ASSERT_EQ(Expected(list), expected);
    const WalkRows walked = RowsFromWalk(list);
    EXPECT_EQ(PathsAndNames(walked), expected);
    EXPECT_EQ(walked.folders, (CStringArray{"", "\\B\\Deep", "\\Z", "\\Z\\A", "\\\x82\xa0", "\\\x83\x5c"}));
    // The file lines were taken over.
    EXPECT_EQ(list[0], "");
    EXPECT_EQ(list[1], "*Z");
}

// Each row takes the form of its own line, though the rows leave the lines' order;
// rows reused from an earlier list do not keep the forms they had.
TEST(RowsFromWalk, EachRowTakesTheFormOfItsLine)
{
    using platform::NameForm;
    CStringArray list = {"*Z", "\tz.jpg", "a.jpg", "*B", "\tb.jpg", "c.jpg"};
    const std::vector<NameForm> forms = {NameForm::Raw,        NameForm::Jis,     NameForm::Windows,
                                         NameForm::Decomposed, NameForm::Windows, NameForm::Raw};
    std::vector<ListRow> room(6);
    for (ListRow& row : room)
        row.form = NameForm::DecomposedJis;
    const WalkRows walked = RowsFromWalk(list, std::move(room), forms);
    std::vector<std::pair<std::string, NameForm>> rows;
    for (const ListRow& row : walked.rows)
        rows.emplace_back(row[kCurrentName], row.form);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, NameForm>>{
                        {"a.jpg", NameForm::Windows}, {"c.jpg", NameForm::Raw},
                        {"b.jpg", NameForm::Windows}, {"z.jpg", NameForm::Jis}}));
}

TEST(RowsFromWalk, EmptyListGivesNoRows)
{
    CStringArray list;
    const WalkRows walked = RowsFromWalk(list);
    EXPECT_TRUE(walked.rows.empty());
    EXPECT_TRUE(walked.folders.empty());
}

// A random depth-first walk, long enough to be shared out over several threads, with
// folders whose files lie before and after their subfolders.
CStringArray RandomWalk(unsigned seed, std::size_t lines)
{
    std::mt19937 random(seed);
    const char* const names[] = {"A", "B", "AB", "\x83\x5c", "\x82\xa0", "a"};
    CStringArray list;
    std::size_t depth = 0;
    while (list.size() < lines) {
        const unsigned pick = random() % 10;
        if (pick == 0 && depth < 5) {
            list.push_back(std::string(depth, '\t') + "*" + names[random() % std::size(names)]);
            ++depth;
        } else if (pick == 1 && depth > 0) {
            depth -= 1 + random() % depth;
        } else {
            for (unsigned files = random() % 400; files > 0; --files)
                list.push_back(std::string(depth, '\t') + "f" + std::to_string(list.size()) + ".jpg");
        }
    }
    return list;
}

TEST(RowsFromWalk, EqualsAPlainReadingOfTheList)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        CStringArray list = RandomWalk(seed, 60'000);
        const std::vector<PathAndName> expected = Expected(list);
        EXPECT_EQ(PathsAndNames(RowsFromWalk(list)), expected);
    }
}

// A refill reuses the rows of the list before when they are about as many, and the
// rows it gives are the same either way.
TEST(RowsFromWalk, ReusesTheRoomOfAnEarlierListOfAboutItsSize)
{
    CStringArray first = RandomWalk(4, 20'000);
    const std::size_t rowsOfFirst = Expected(first).size();
    WalkRows earlier = RowsFromWalk(first);
    ASSERT_EQ(earlier.rows.size(), rowsOfFirst);

    for (const std::size_t lines : {15'000u, 25'000u, 4'000u}) {
        SCOPED_TRACE(lines);
        CStringArray list = RandomWalk(5, lines);
        const std::vector<PathAndName> expected = Expected(list);
        FreeTexts(earlier.rows);
        const ListRow* const room = earlier.rows.data();
        const std::size_t capacity = earlier.rows.capacity();
        earlier = RowsFromWalk(list, std::move(earlier.rows));
        EXPECT_EQ(PathsAndNames(earlier), expected);
        const bool fits = capacity >= expected.size() && capacity / 2 <= expected.size();
        EXPECT_EQ(earlier.rows.data() == room, fits);
    }
}

TEST(RowsFromWalk, FreeTextsEmptiesEveryCellAndKeepsTheRows)
{
    std::vector<ListRow> rows(3, ListRow{"\\a long folder name past any inline room", "name.jpg", "\\out", "new.jpg"});
    FreeTexts(rows);
    ASSERT_EQ(rows.size(), 3u);
    for (const ListRow& row : rows)
        EXPECT_EQ(row, ListRow{});
}

} // namespace
