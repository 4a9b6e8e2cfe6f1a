#include "FolderPicker.h"
#include "MessageBox.h"

#include "TestDir.h"

#include "platform/codec.h"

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
        SetMessageHandler([this](const MessageRequest& request) {
            messages.push_back(request);
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler({});
        SetFolderPickerHandler({});
    }

    std::vector<FolderRequest> requests;
    std::optional<QString> answer;
    std::vector<MessageRequest> messages;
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
        const char* message; // UTF-8; nullptr for none
    };
    const Case cases[] = {
        {QStringLiteral("/home/me/写真"), kFolderChosen, "/home/me/\x8e\xca\x90\x5e", nullptr},
        {std::nullopt, kFolderCancelled, "unchanged", nullptr},
        // A folder the system's text cannot hold is never handed on, and the user
        // hears why; the path shows "?" for each character it cannot hold.
        {QStringLiteral("/home/写真/café"), kFolderCancelled, "unchanged",
         "選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、このﾌｫﾙﾀﾞは使用できません。\n"
         "/home/写真/caf?"},
        {QStringLiteral("/home/me/\U0001F600x"), kFolderCancelled, "unchanged",
         "選択されたﾌｫﾙﾀﾞのﾊﾟｽにはｼﾌﾄJISで表せない文字が含まれているため、このﾌｫﾙﾀﾞは使用できません。\n"
         "/home/me/?x"},
    };
    for (const Case& c : cases) {
        answer = c.chosen;
        messages.clear();
        CString result = "unchanged";
        EXPECT_EQ(BrowseForFolder(nullptr, "", result), c.answer);
        EXPECT_EQ(result, c.result);
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, *codec::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

} // namespace
