#include "FileListModel.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = FileListModel::Row;

// Current paths in arrival order, each with a tag in column 1 to tell equal paths
// apart. "\\\x82\xa0" is \あ: its lead byte sorts after every ASCII byte.
const std::vector<Row> kArrivals = {
    {"\\B", "1", "", ""}, {"", "2", "", ""},          {"\\A", "3", "", ""}, {"", "4", "", ""},
    {"\\A", "5", "", ""}, {"\\\x82\xa0", "6", "", ""}, {"\\z", "7", "", ""},
};
const std::vector<std::string> kSortedTags = {"2", "4", "3", "5", "1", "7", "6"};

std::vector<std::string> Tags(const FileListModel& model)
{
    std::vector<std::string> tags;
    for (int row = 0; row < model.rowCount(); ++row)
        tags.push_back(model.Text(row, FileListModel::CurrentName));
    return tags;
}

TEST(FileListModel, SortedInsertionOrdersByPathAndKeepsArrivalOrderAmongEquals)
{
    FileListModel model;
    model.SetSorted(true);
    for (const Row& row : kArrivals)
        model.InsertRow(0, row);
    EXPECT_EQ(Tags(model), kSortedTags);
    // A new row answers where it went: behind both rows of \A.
    EXPECT_EQ(model.InsertRow(0, {"\\A", "8", "", ""}), 4);
}

TEST(FileListModel, BulkRowsEqualRowByRowInsertion)
{
    FileListModel sorted;
    sorted.SetSorted(true);
    sorted.SetRows(kArrivals);
    EXPECT_EQ(Tags(sorted), kSortedTags);

    FileListModel unsorted;
    unsorted.SetRows(kArrivals);
    EXPECT_EQ(Tags(unsorted), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

// A walk hands the rows over in runs of one folder, and a folder's runs need not be
// adjacent (its files before and after a subfolder's), so runs of every length and
// equal paths far apart must still come out as row-by-row insertion orders them.
TEST(FileListModel, BulkRowsInFolderRunsEqualRowByRowInsertion)
{
    const char* const paths[] = {"", "\\A", "\\A\\B", "\\AB", "\\\x83\x5c", "\\B"};
    std::mt19937 random(7);
    std::vector<Row> arrivals;
    for (int run = 0; run < 60; ++run) {
        const char* path = paths[random() % std::size(paths)];
        for (unsigned rows = 1 + random() % 5; rows > 0; --rows)
            arrivals.push_back({path, std::to_string(arrivals.size()), "", ""});
    }
    FileListModel bulk;
    bulk.SetSorted(true);
    bulk.SetRows(arrivals);
    FileListModel oneByOne;
    oneByOne.SetSorted(true);
    for (const Row& row : arrivals)
        oneByOne.InsertRow(0, row);
    EXPECT_EQ(Tags(bulk), Tags(oneByOne));
}

TEST(FileListModel, UnsortedInsertionPutsTheRowWhereAsked)
{
    FileListModel model;
    for (const Row& row : kArrivals)
        EXPECT_EQ(model.InsertRow(0, row), 0);
    EXPECT_EQ(Tags(model), (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(model.InsertRow(99, {"", "end", "", ""}), 7);

    model.RemoveRow(0);
    model.SetText(0, FileListModel::ConvertedName, "new");
    EXPECT_EQ(model.Text(0, FileListModel::ConvertedName), "new");
    EXPECT_EQ(model.Text(0, FileListModel::CurrentName), "6");
    EXPECT_EQ(model.Text(7, FileListModel::CurrentName), "");
}

TEST(FileListModel, ShowsTheCp932TextsAsUnicode)
{
    FileListModel model;
    model.InsertRow(0, {"\\\x8e\xca\x90\x5e", "\x83\x5c.txt", "", ""}); // \写真, ソ.txt
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("\\写真"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("ソ.txt"));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

} // namespace
