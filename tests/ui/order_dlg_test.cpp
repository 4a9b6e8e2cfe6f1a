#include "OrderDlg.h"

#include "MessageBox.h"
#include "QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

CString Sjis(const QString& text)
{
    return qttext::toCp932(text);
}

template <std::size_t N>
void Put(char (&field)[N], const QString& text)
{
    const CString bytes = Sjis(text);
    ASSERT_LT(bytes.size(), N);
    std::memcpy(field, bytes.c_str(), bytes.size() + 1);
}

template <class List>
List Reversed(List list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

bool SameOrder(const ElementOrder& a, const ElementOrder& b)
{
    return a.entries() == b.entries() && a.seqPosition() == b.seqPosition()
        && std::memcmp(&a.work(), &b.work(), sizeof(NameRecord)) == 0;
}

// The record of a file "IMG_2024<mark>旅行.jpg" in a folder 写真, as the converted
// preview hands it to the editor: an own delimiter, the specified string and three
// elements.
NameRecord SampleRecord()
{
    NameRecord rec{};
    Put(rec.elements[0], QStringLiteral("IMG"));
    Put(rec.elements[1], QStringLiteral("2024"));
    Put(rec.elements[2], QStringLiteral("旅行"));
    Put(rec.delims[0], QStringLiteral("_"));
    Put(rec.delims[1], QStringLiteral("*"));
    Put(rec.ext, QStringLiteral("jpg"));
    Put(rec.prefix, QStringLiteral("写真"));
    return rec;
}

// Answers every message box with OK and keeps what was asked.
struct MessageLog {
    std::vector<MessageRequest> requests;
    MessageLog()
    {
        SetMessageHandler([this](const MessageRequest& request) {
            requests.push_back(request);
            return MessageAnswer::Ok;
        });
    }
    ~MessageLog() { SetMessageHandler({}); }
};

// The editor opened without blocking, driven through its controls as a user would.
// Its message boxes are answered and kept, so that none can block a test.
struct Editor {
    MessageLog messages;
    COrderDlg dlg;

    template <class Widget = QWidget>
    Widget* control(const char* name)
    {
        auto* widget = dlg.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QListWidget* list() { return control<QListWidget>("IDC_ORDER_LIST"); }
    QLineEdit* delimEdit() { return control<QLineEdit>("IDC_DELIM_EDIT"); }
    QString labelText(const char* name) { return control<QLabel>(name)->text(); }
    bool enabled(const char* name) { return control(name)->isEnabled(); }
    bool checked(const char* name) { return control<QAbstractButton>(name)->isChecked(); }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }

    void open() { dlg.show(); }
    void registerAndClose() { click("IDOK"); }
    void cancel() { click("IDCANCEL"); }

    QStringList texts()
    {
        QStringList result;
        for (int row = 0; row < list()->count(); ++row)
            result << list()->item(row)->text();
        return result;
    }
    CUIntArray entries()
    {
        CUIntArray result;
        for (int row = 0; row < list()->count(); ++row)
            result.push_back(list()->item(row)->data(Qt::UserRole).toUInt());
        return result;
    }
    int rowOf(std::uint32_t entry)
    {
        const CUIntArray shown = entries();
        return int(std::find(shown.begin(), shown.end(), entry) - shown.begin());
    }
    int selectedRow()
    {
        const auto selected = list()->selectedItems();
        return selected.isEmpty() ? -1 : list()->row(selected.front());
    }
    void selectRow(int row) { list()->setCurrentRow(row); }
    void selectEntry(std::uint32_t entry) { selectRow(rowOf(entry)); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            delimEdit()->insert(QString(c));
    }
};

// "要素-1 / \"...\"" and so on, in the default order, from the texts of elements 1
// to 8 and delimiters 1 to 7.
QStringList DefaultItems(const QStringList& elements = {}, const QStringList& delims = {})
{
    const auto at = [](const QStringList& texts, int i) { return i < texts.size() ? texts[i] : QString(); };
    QStringList items;
    for (int n = 1; n <= 8; ++n) {
        items << QStringLiteral("要素-%1 / \"%2\"").arg(n).arg(at(elements, n - 1));
        if (n < 8)
            items << QStringLiteral("区切-%1 / \"%2\"").arg(n).arg(at(delims, n - 1));
    }
    return items;
}

TEST(OrderDlgOpening, EmptyRecordShowsDefaultOrderWithEmptyTexts)
{
    Editor ed;
    ed.open();

    EXPECT_EQ(ed.texts(), DefaultItems());
    EXPECT_EQ(ed.entries(), ElementOrder::DefaultOrder());
    EXPECT_EQ(ed.labelText("IDC_EXT_LABEL"), QStringLiteral("拡張子 / \"\""));
    EXPECT_EQ(ed.labelText("IDC_PREFIX_LABEL"), QStringLiteral("ﾌﾟﾘﾌｨｯｸｽ"));
    EXPECT_FALSE(ed.enabled("IDC_PREFIX_LABEL"));
    // Disabled number buttons still show the stored position: in front before any
    // registration.
    EXPECT_FALSE(ed.enabled("IDC_SEQ_FRONT"));
    EXPECT_FALSE(ed.enabled("IDC_SEQ_BACK"));
    EXPECT_TRUE(ed.checked("IDC_SEQ_FRONT"));
    EXPECT_FALSE(ed.checked("IDC_SEQ_BACK"));
    EXPECT_EQ(ed.selectedRow(), -1);
    EXPECT_FALSE(ed.enabled("IDC_DELIM_EDIT"));
    EXPECT_FALSE(ed.enabled("IDC_DELIM_SET"));
}

TEST(OrderDlgOpening, LoadedRecordShowsItsTextsAndMarkersInEntryOrder)
{
    Editor ed;
    ElementOrder& order = ed.dlg.order();
    order.MarkDeleted(2);
    order.SetDelimiterText(3, "-");
    order.SetEntries(Reversed(ElementOrder::DefaultOrder()));
    order.SetSeqPosition(SeqPosition::Behind);
    order.Load(SampleRecord());
    ed.dlg.setUseSeq(true);
    ed.dlg.setUsePrefix(true);
    ed.open();

    const QStringList expected = Reversed(DefaultItems({QStringLiteral("IMG"), QStringLiteral("Deleted!"), QStringLiteral("旅行")},
                                                        {QStringLiteral("_"), QStringLiteral("*"), QStringLiteral(">-")}));
    EXPECT_EQ(ed.texts(), expected);
    EXPECT_EQ(ed.entries(), Reversed(ElementOrder::DefaultOrder()));
    EXPECT_EQ(ed.labelText("IDC_PREFIX_LABEL"), QStringLiteral("ﾌﾟﾘﾌｨｯｸｽ / \"写真\""));
    EXPECT_TRUE(ed.enabled("IDC_PREFIX_LABEL"));
    EXPECT_EQ(ed.labelText("IDC_EXT_LABEL"), QStringLiteral("拡張子 / \"jpg\""));
    EXPECT_TRUE(ed.enabled("IDC_SEQ_FRONT"));
    EXPECT_TRUE(ed.checked("IDC_SEQ_BACK"));
    EXPECT_FALSE(ed.checked("IDC_SEQ_FRONT"));
}

// The widgets outlive each opening, so the editor must build every opening afresh:
// a second opening shows the 15 pieces once, the delimiter box as the form starts,
// and a drop made in the first opening (and kept through cancel) in quotes.
TEST(OrderDlgOpening, ReopeningStartsFromTheFormAndShowsEarlierDrops)
{
    Editor ed;
    ed.open();
    ed.selectEntry(3);
    ed.click("IDC_ORDER_DEL");
    ed.selectEntry(768);
    ed.type(QStringLiteral("a"));
    ed.cancel();

    ed.open();
    EXPECT_EQ(ed.texts(), DefaultItems({QString(), QString(), QStringLiteral("Deleted!")}));
    EXPECT_EQ(ed.selectedRow(), -1);
    EXPECT_EQ(ed.delimEdit()->text(), QString());
    EXPECT_FALSE(ed.enabled("IDC_DELIM_EDIT"));
    EXPECT_FALSE(ed.enabled("IDC_DELIM_SET"));
}

// What each action does to the element order on 登録 and on cancel. Every case
// starts from a reversed order, so that Redo has something to undo.
struct EffectCase {
    const char* name;
    std::function<void(Editor&)> act;
    bool keptOnCancel;
    std::function<void(const ElementOrder&)> expect;
};

class OrderDlgEffect : public testing::TestWithParam<EffectCase> {};

CUIntArray ReversedWithSwap(int row)
{
    CUIntArray entries = Reversed(ElementOrder::DefaultOrder());
    std::swap(entries[row], entries[row + 1]);
    return entries;
}

TEST_P(OrderDlgEffect, TakesEffectWhenSpecified)
{
    const EffectCase& c = GetParam();
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "cancelled");
        Editor ed;
        ed.dlg.order().SetEntries(Reversed(ElementOrder::DefaultOrder()));
        ed.dlg.setUseSeq(true);
        const ElementOrder before = ed.dlg.order();
        ed.open();
        c.act(ed);
        registered ? ed.registerAndClose() : ed.cancel();

        EXPECT_FALSE(ed.dlg.isVisible());
        if (registered || c.keptOnCancel)
            c.expect(ed.dlg.order());
        else
            EXPECT_TRUE(SameOrder(ed.dlg.order(), before));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, OrderDlgEffect,
    testing::Values(
        EffectCase{"up",
                   [](Editor& ed) {
                       ed.selectRow(1);
                       ed.click("IDC_ORDER_UP");
                   },
                   false, [](const ElementOrder& o) { EXPECT_EQ(o.entries(), ReversedWithSwap(0)); }},
        EffectCase{"down",
                   [](Editor& ed) {
                       ed.selectRow(13);
                       ed.click("IDC_ORDER_DOWN");
                   },
                   false, [](const ElementOrder& o) { EXPECT_EQ(o.entries(), ReversedWithSwap(13)); }},
        EffectCase{"number_behind", [](Editor& ed) { ed.click("IDC_SEQ_BACK"); }, false,
                   [](const ElementOrder& o) { EXPECT_EQ(o.seqPosition(), -1); }},
        EffectCase{"del",
                   [](Editor& ed) {
                       ed.selectEntry(3);
                       ed.click("IDC_ORDER_DEL");
                   },
                   true, [](const ElementOrder& o) { EXPECT_STREQ(o.work().elements[2], "/"); }},
        EffectCase{"set",
                   [](Editor& ed) {
                       ed.selectEntry(512);
                       ed.type(QStringLiteral("-"));
                       ed.click("IDC_DELIM_SET");
                   },
                   true, [](const ElementOrder& o) { EXPECT_STREQ(o.work().delims[1], ">-"); }},
        EffectCase{"redo", [](Editor& ed) { ed.click("IDC_ORDER_REDO"); }, true,
                   [](const ElementOrder& o) { EXPECT_EQ(o.entries(), ElementOrder::DefaultOrder()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Presses that find nothing to act on leave the list, its selection and the element
// order alone. SET is enabled first (by selecting a free delimiter), so that its
// cases reach the handler.
struct NoOpCase {
    const char* name;
    const char* button;
    int row; // -1: nothing selected
};

class OrderDlgNoOp : public testing::TestWithParam<NoOpCase> {};

TEST_P(OrderDlgNoOp, ChangesNothing)
{
    const NoOpCase& c = GetParam();
    Editor ed;
    ed.open();
    ed.selectEntry(256);
    ed.selectRow(c.row);
    const QStringList texts = ed.texts();
    const CUIntArray entries = ed.entries();
    const ElementOrder before = ed.dlg.order();

    ed.click(c.button);

    EXPECT_EQ(ed.texts(), texts);
    EXPECT_EQ(ed.entries(), entries);
    EXPECT_EQ(ed.selectedRow(), c.row);
    EXPECT_TRUE(SameOrder(ed.dlg.order(), before));
}

INSTANTIATE_TEST_SUITE_P(Presses, OrderDlgNoOp,
                         testing::Values(NoOpCase{"up_on_first", "IDC_ORDER_UP", 0},
                                         NoOpCase{"down_on_last", "IDC_ORDER_DOWN", 14},
                                         NoOpCase{"up_unselected", "IDC_ORDER_UP", -1},
                                         NoOpCase{"down_unselected", "IDC_ORDER_DOWN", -1},
                                         NoOpCase{"del_unselected", "IDC_ORDER_DEL", -1},
                                         NoOpCase{"set_unselected", "IDC_DELIM_SET", -1},
                                         NoOpCase{"set_on_element", "IDC_DELIM_SET", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Selecting a piece decides whether the delimiter box may be used. The box is first
// enabled and given a text through a free delimiter, so that "keeps its state" and
// "disables and empties" can be told apart.
struct SelectionCase {
    const char* name;
    std::uint32_t entry;
    bool enabled;
    const char* text;
};

class OrderDlgSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(OrderDlgSelection, EnablesDelimiterBoxOnlyForFreePositions)
{
    const SelectionCase& c = GetParam();
    Editor ed;
    ed.dlg.order().MarkDeleted(4 << 8);
    ed.dlg.order().SetDelimiterText(5, "x");
    ed.dlg.order().Load(SampleRecord());
    ed.open();
    ed.selectEntry(6 << 8);
    ed.type(QStringLiteral("a"));

    ed.selectEntry(c.entry);

    EXPECT_EQ(ed.enabled("IDC_DELIM_EDIT"), c.enabled);
    EXPECT_EQ(ed.enabled("IDC_DELIM_SET"), c.enabled);
    EXPECT_EQ(ed.delimEdit()->text(), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Pieces, OrderDlgSelection,
                         testing::Values(SelectionCase{"element_keeps_state", 1, true, "a"},
                                         SelectionCase{"empty_delimiter", 3 << 8, true, "a"},
                                         SelectionCase{"dropped_delimiter", 4 << 8, true, "a"},
                                         SelectionCase{"own_delimiter", 1 << 8, false, ""},
                                         SelectionCase{"specified_string", 2 << 8, false, ""},
                                         SelectionCase{"set_delimiter", 5 << 8, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing into the delimiter box, character by character. 表 is 0x95 0x5C: its trail
// byte is a backslash, which must not be taken for a forbidden character.
enum class Refusal { None, Forbidden, TooLong };

struct TypingCase {
    const char* name;
    QString typed;
    Refusal refusal;
    QString remaining;
};

class OrderDlgTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(OrderDlgTyping, RefusesForbiddenCharactersAndMoreThanTwoBytes)
{
    const TypingCase& c = GetParam();
    Editor ed;
    ed.open();
    ed.selectEntry(256);

    ed.type(c.typed);

    EXPECT_EQ(ed.delimEdit()->text(), c.remaining);
    if (c.refusal == Refusal::None) {
        EXPECT_TRUE(ed.messages.requests.empty());
        return;
    }
    ASSERT_EQ(ed.messages.requests.size(), 1u);
    const MessageRequest& request = ed.messages.requests.front();
    EXPECT_EQ(qttext::toQString(request.text),
              c.refusal == Refusal::Forbidden
                  ? QStringLiteral("以下の文字はファイル名に使用できません。\n \\ * : ? / < > |")
                  : QStringLiteral("入力できる区切り文字は半角2文字までです。"));
    EXPECT_EQ(request.icon, MessageIcon::Warning);
    EXPECT_EQ(request.buttons, MessageButtons::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OrderDlgTyping,
    testing::Values(TypingCase{"slash", QStringLiteral("/"), Refusal::Forbidden, QString()},
                    TypingCase{"star_after_letter", QStringLiteral("a*"), Refusal::Forbidden, QString()},
                    TypingCase{"backslash", QStringLiteral("\\"), Refusal::Forbidden, QString()},
                    TypingCase{"two_letters", QStringLiteral("ab"), Refusal::None, QStringLiteral("ab")},
                    TypingCase{"third_letter", QStringLiteral("abc"), Refusal::TooLong, QString()},
                    TypingCase{"double_byte", QStringLiteral("表"), Refusal::None, QStringLiteral("表")},
                    TypingCase{"double_byte_and_letter", QStringLiteral("表a"), Refusal::TooLong, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// SET on a free delimiter: the item shows the text, the slot holds ">" and the text,
// and every converted name gets exactly that text there, nothing for an empty one.
struct SetCase {
    const char* name;
    QString text;
};

class OrderDlgSet : public testing::TestWithParam<SetCase> {};

TEST_P(OrderDlgSet, StoresTheBoxTextAtOnce)
{
    const SetCase& c = GetParam();
    Editor ed;
    ed.open();
    const int row = ed.rowOf(3 << 8);
    ed.selectRow(row);
    ed.type(c.text);

    ed.click("IDC_DELIM_SET");

    EXPECT_EQ(ed.texts()[row], QStringLiteral("区切-3 / \"%1\"").arg(c.text));
    EXPECT_EQ(ed.entries(), ElementOrder::DefaultOrder());
    EXPECT_EQ(ed.selectedRow(), -1);
    EXPECT_EQ(ed.delimEdit()->text(), c.text);
    EXPECT_TRUE(ed.enabled("IDC_DELIM_EDIT"));
    EXPECT_TRUE(ed.enabled("IDC_DELIM_SET"));
    EXPECT_EQ(CString(ed.dlg.order().work().delims[2]), ">" + Sjis(c.text));

    NameRecord parsed{};
    Put(parsed.delims[2], QStringLiteral("."));
    NameRecord out{};
    ed.dlg.order().Apply(out, parsed);
    EXPECT_EQ(CString(out.delims[2]), Sjis(c.text));
}

INSTANTIATE_TEST_SUITE_P(Texts, OrderDlgSet,
                         testing::Values(SetCase{"empty", QString()}, SetCase{"two_letters", QStringLiteral("-_")},
                                         SetCase{"double_byte", QStringLiteral("表")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Del rewrites the item in place, leaves it unselected and drops the piece it names,
// also over a set text and again over an earlier drop.
struct DelCase {
    const char* name;
    std::uint32_t entry;
    QString itemName;
};

class OrderDlgDel : public testing::TestWithParam<DelCase> {};

TEST_P(OrderDlgDel, DropsThePieceAtOnce)
{
    const DelCase& c = GetParam();
    Editor ed;
    ed.dlg.order().MarkDeleted(2);
    ed.dlg.order().SetDelimiterText(5, "x");
    ed.dlg.order().Load(SampleRecord());
    ed.open();
    const int row = ed.rowOf(c.entry);
    ed.selectRow(row);

    ed.click("IDC_ORDER_DEL");

    EXPECT_EQ(ed.texts()[row], c.itemName + QStringLiteral(" / Deleted!"));
    EXPECT_EQ(ed.entries(), ElementOrder::DefaultOrder());
    EXPECT_EQ(ed.selectedRow(), -1);
    const NameRecord& work = ed.dlg.order().work();
    const int n = EntryNumber(c.entry);
    EXPECT_STREQ(IsElementEntry(c.entry) ? work.elements[n - 1] : work.delims[n - 1], "/");
}

INSTANTIATE_TEST_SUITE_P(Pieces, OrderDlgDel,
                         testing::Values(DelCase{"element", 3, QStringLiteral("要素-3")},
                                         DelCase{"own_delimiter", 1 << 8, QStringLiteral("区切-1")},
                                         DelCase{"set_delimiter", 5 << 8, QStringLiteral("区切-5")},
                                         DelCase{"dropped_again", 2, QStringLiteral("要素-2")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Redo brings back the default order with the texts of the opening, a drop made
// before it as its bare "/", while every drop stays in the element order.
TEST(OrderDlgRedo, ShowsOpeningTextsButKeepsDrops)
{
    Editor ed;
    ed.dlg.order().MarkDeleted(2);
    ed.dlg.order().Load(SampleRecord());
    ed.open();
    ed.selectEntry(3);
    ed.click("IDC_ORDER_DEL");
    ed.selectRow(0);
    ed.click("IDC_ORDER_DOWN");

    ed.click("IDC_ORDER_REDO");

    EXPECT_EQ(ed.texts(), DefaultItems({QStringLiteral("IMG"), QStringLiteral("/"), QStringLiteral("旅行")},
                                       {QStringLiteral("_"), QStringLiteral("*")}));
    EXPECT_EQ(ed.entries(), ElementOrder::DefaultOrder());
    EXPECT_EQ(ed.selectedRow(), -1);

    ed.registerAndClose();
    EXPECT_EQ(ed.dlg.order().entries(), ElementOrder::DefaultOrder());
    EXPECT_STREQ(ed.dlg.order().work().elements[1], "/");
    EXPECT_STREQ(ed.dlg.order().work().elements[2], "/");
}

// 登録 with nothing changed writes the same entries back and stores the position
// the buttons show, enabled or not; 0 before any registration means in front.
struct RegisterCase {
    const char* name;
    std::int32_t storedPosition; // 0: never registered
    bool useSeq;
    std::int32_t expectedPosition;
};

class OrderDlgRegister : public testing::TestWithParam<RegisterCase> {};

TEST_P(OrderDlgRegister, StoresShownPositionAndSameEntries)
{
    const RegisterCase& c = GetParam();
    Editor ed;
    ed.dlg.order().SetEntries(Reversed(ElementOrder::DefaultOrder()));
    if (c.storedPosition != 0)
        ed.dlg.order().SetSeqPosition(c.storedPosition < 0 ? SeqPosition::Behind : SeqPosition::Front);
    ed.dlg.setUseSeq(c.useSeq);
    ed.open();

    ed.registerAndClose();

    EXPECT_EQ(ed.dlg.order().entries(), Reversed(ElementOrder::DefaultOrder()));
    EXPECT_EQ(ed.dlg.order().seqPosition(), c.expectedPosition);
}

INSTANTIATE_TEST_SUITE_P(Positions, OrderDlgRegister,
                         testing::Values(RegisterCase{"never_registered", 0, true, 1},
                                         RegisterCase{"front_disabled", 1, false, 1},
                                         RegisterCase{"behind_disabled", -1, false, -1},
                                         RegisterCase{"behind_enabled", -1, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ways of closing a modal editor, and the result exec() gives the main dialog:
// only 登録 (its button or Enter) accepts and stores the number position.
struct CloseCase {
    const char* name;
    std::function<void(Editor&)> close;
    int result;
};

class OrderDlgClose : public testing::TestWithParam<CloseCase> {};

void PressKey(QWidget* target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST_P(OrderDlgClose, ExecReportsHowTheEditorWasClosed)
{
    const CloseCase& c = GetParam();
    Editor ed;
    QTimer::singleShot(0, &ed.dlg, [&] { c.close(ed); });

    EXPECT_EQ(ed.dlg.exec(), c.result);
    EXPECT_EQ(ed.dlg.order().seqPosition(), c.result == QDialog::Accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OrderDlgClose,
    testing::Values(CloseCase{"register_button", [](Editor& ed) { ed.registerAndClose(); }, QDialog::Accepted},
                    CloseCase{"enter_in_list", [](Editor& ed) { PressKey(ed.list(), Qt::Key_Return); },
                              QDialog::Accepted},
                    CloseCase{"cancel_button", [](Editor& ed) { ed.cancel(); }, QDialog::Rejected},
                    CloseCase{"escape", [](Editor& ed) { PressKey(ed.list(), Qt::Key_Escape); }, QDialog::Rejected},
                    CloseCase{"close_box", [](Editor& ed) { ed.dlg.close(); }, QDialog::Rejected}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
