#include "FileListModel.h"

#include <gtest/gtest.h>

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
