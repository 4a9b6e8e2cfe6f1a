#include "FolderPicker.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class FolderPicker : public testing::Test {
protected:
    void SetUp() override
    {
        SetFolderPickerHandler([this](QWidget*, const FolderRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { SetFolderPickerHandler({}); }

    std::vector<FolderRequest> requests;
    std::optional<QString> answer;
};

TEST_F(FolderPicker, StartsAtTheEditBoxFolderOnlyWhenItExists)
{
    TestDir dir;
    dir.file("plain.txt");
    struct Case {
        CString initial;
        QString start;
    };
    const Case cases[] = {
        {dir.path(), QString::fromStdString(dir.path())},
        {"", ""},
        {dir.path("missing"), ""},
        {dir.path("plain.txt"), ""},
    };
    for (const Case& c : cases) {
        requests.clear();
        CString result;
        BrowseForFolder(nullptr, c.initial, result);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].startFolder, c.start) << c.initial;
        EXPECT_EQ(requests[0].title, QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"));
    }
}

TEST_F(FolderPicker, AnswersTheChosenFolderAsCp932)
{
    struct Case {
        std::optional<QString> chosen;
        int answer;
        CString result;
    };
    const Case cases[] = {
        {QStringLiteral("/home/me/写真"), kFolderChosen, "/home/me/\x8e\xca\x90\x5e"},
        {std::nullopt, kFolderCancelled, "unchanged"},
        // A folder the system's text cannot hold is never handed on.
        {QStringLiteral("/home/me/café"), kFolderCancelled, "unchanged"},
    };
    for (const Case& c : cases) {
        answer = c.chosen;
        CString result = "unchanged";
        EXPECT_EQ(BrowseForFolder(nullptr, "", result), c.answer);
        EXPECT_EQ(result, c.result);
    }
}

} // namespace
