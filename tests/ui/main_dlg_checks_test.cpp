// The main dialog's input checks, corrections, dependent enabling and the settings
// that the stages read from its controls.

#include "MainDlgFixture.h"

#include "StructView.h"

#include "engine/NameRecord.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>

namespace {

// These UTF-8 literals have to match the shown messages exactly, line breaks and leading spaces
// included, since the test converts them with Sjis and compares whole texts. In the cases below,
// the two that end with the reset sentence go with the default set coming back, the other two with
// the box being emptied.
const char* const kForbiddenReset = "以下の文字はファイル名に使用できません。\n \\ * : ? / < > | \n設定を初期状態に戻します。";
const char* const kFullWidthReset = "全角文字は標準区切り文字に使用できません。\n設定を初期状態に戻します。";
const char* const kForbidden = "以下の文字はファイル名に使用できません。\n \\ * : ? / < > |";
const char* const kTooLong = "指定区切り文字は半角3文字までです。";
const char* const kDefaultSet = "_ -.~()@#";

// One row gives a field's starting text, one edit, and the refusal and text expected after it.
// When message is nullptr, icon is not compared.
struct InputCase {
    const char* field;
    const char* before;   // set first (checked like any text), or nullptr to keep the field
    const char* typed;    // typed at the end of the field; nullptr clears it instead
    const char* message;  // the refusal shown, or nullptr for none
    MessageIcon icon;
    const char* after;    // the field's text afterwards
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing case; without
// it the struct would be printed as raw bytes. A null typed must not reach the stream as a char
// pointer, hence the "(cleared)".
void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.field << " typed \"" << (c.typed ? c.typed : "(cleared)") << '"';
}

class InputChecks : public MainDlgTest, public testing::WithParamInterface<InputCase> {};

TEST_P(InputChecks, RefusesAndCorrectsTheField)
{
    const InputCase& c = GetParam();
    QLineEdit* edit = Edit(c.field);
    // IDC_REPLACE_TEXT starts disabled until its check box is on. Enabling the field directly lets
    // one body serve every row without touching other controls.
    edit->setEnabled(true);
    if (c.before)
        edit->setText(QString::fromUtf8(c.before));
    // The starting text has gone through the same checks, so a message it raised must not be
    // counted with those of the edit under test.
    messages.clear();
    if (c.typed) {
        // insert() replaces a selection, so the cursor goes to the end with nothing selected and
        // the text is appended: "abc" and "d" are checked as "abcd".
        edit->end(false);
        edit->insert(QString::fromUtf8(c.typed));
    } else {
        edit->clear();
    }

    if (c.message) {
        // An assertion rather than an expectation, because the next lines read messages[0].
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, Sjis(c.message));
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].buttons, MessageButtons::Ok);
    } else {
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
}

// The three-character limit counts CP932 bytes: "あ" plus "い" makes 4 and is refused, while "表-"
// makes 2 + 1 = 3 and passes. 表 also ends with the byte of "\", so a check going byte by byte
// would refuse it. "/" is refused as a standard delimiter but accepted as a replacement text.
INSTANTIATE_TEST_SUITE_P(
    Fields, InputChecks,
    testing::Values(
        InputCase{"IDC_STD_DELIMS", nullptr, "/", kForbiddenReset, MessageIcon::Stop, kDefaultSet},
        InputCase{"IDC_STD_DELIMS", "", "あ", kFullWidthReset, MessageIcon::Stop, kDefaultSet},
        // Only the first character has to be half-width.
        InputCase{"IDC_STD_DELIMS", nullptr, "あ", nullptr, MessageIcon::Default, "_ -.~()@#あ"},
        // ソ ends with the byte of "\", which is not a character of its own.
        InputCase{"IDC_STD_DELIMS", "_", "ソ", nullptr, MessageIcon::Default, "_ソ"},
        InputCase{"IDC_STD_DELIMS", nullptr, nullptr, nullptr, MessageIcon::Default, ""},
        InputCase{"IDC_MARK_DELIM", "abc", "d", kTooLong, MessageIcon::Warning, ""},
        InputCase{"IDC_MARK_DELIM", "あ", "い", kTooLong, MessageIcon::Warning, ""},
        InputCase{"IDC_MARK_DELIM", "a", ":", kForbidden, MessageIcon::Warning, ""},
        InputCase{"IDC_MARK_DELIM", "", "表-", nullptr, MessageIcon::Default, "表-"},
        InputCase{"IDC_REPLACE_TEXT", "", "/", nullptr, MessageIcon::Default, "/"},
        InputCase{"IDC_REPLACE_TEXT", "abc", "d", kTooLong, MessageIcon::Warning, ""}));

// One row follows the box through its states: the text before, the keys, what the box then shows,
// and what the next stage makes of it. An empty box pairs with digits 0.
struct DigitsCase {
    const char* before;
    const char* keys; // "\b" is Backspace
    const char* typed;
    const char* corrected;
    int digits; // in effect from the last key on
};

void PrintTo(const DigitsCase& c, std::ostream* out)
{
    *out << '"' << c.before << "\" then keys \"";
    // A raw backspace would garble the test's printed name, so it is spelled out.
    for (const char key : std::string_view(c.keys))
        *out << (key == '\b' ? std::string("<Backspace>") : std::string(1, key));
    *out << '"';
}

class DigitsBox : public MainDlgTest, public testing::WithParamInterface<DigitsCase> {
public:
    // Sends key events one at a time instead of calling setText(), so that each character passes
    // through the box's own input handling as typing does.
    void Type(QLineEdit* edit, std::string_view keys)
    {
        for (const char key : keys) {
            if (key == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(QChar(key)));
        }
    }
};

// The digits box is not corrected under the keys: what is typed stays as typed,
// the stages read it as it will be corrected, and the next stage corrects the box.
// An emptied box means no number and stays empty.
TEST_P(DigitsBox, IsCorrectedAtTheNextStageNotPerKey)
{
    const DigitsCase& c = GetParam();
    // The box is disabled until this check box is on, and a disabled widget takes no keys.
    Button("IDC_USE_SEQ")->click();
    QLineEdit* digits = Edit("IDC_DIGITS");
    digits->setText(QString::fromUtf8(c.before));
    // Stages started by the set-up have to run before the keys; left pending, they could correct
    // the box and hide which stage did it.
    TakeStages();

    Type(digits, c.keys);

    EXPECT_EQ(digits->text().toStdString(), c.typed);
    // Read before the next TakeStages(), while box and setting may differ: after "25" the box
    // still shows 25 and the setting is already 10.
    EXPECT_EQ(dialog->ReadSettings().digits, c.digits);
    TakeStages();
    EXPECT_EQ(digits->text().toStdString(), c.corrected);
    EXPECT_TRUE(messages.empty());
}

// Numbers are brought into 1 to 10, so 25 becomes 10 and 0 becomes 1. Of "00000005" the first
// seven characters are all zeros, which reads as 0 and so gives 1, not 5.
INSTANTIATE_TEST_SUITE_P(Typing, DigitsBox,
                         testing::Values(DigitsCase{"1", "\b3", "3", "3", 3}, DigitsCase{"", "13", "13", "10", 10},
                                         DigitsCase{"", "25", "25", "10", 10}, DigitsCase{"", "0", "0", "1", 1},
                                         DigitsCase{"7", "\b", "", "", 0}, DigitsCase{"", "10", "10", "10", 10},
                                         // Only the first seven characters are read.
                                         DigitsCase{"", "00000005", "00000005", "1", 1}));

// Leaving the box corrects it at once, before any stage runs.
TEST_F(DigitsBox, IsCorrectedWhenItLosesTheFocus)
{
    // Focus events reach a widget only in an active window, so the test waits for activation
    // before it relies on one.
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    Button("IDC_USE_SEQ")->click();
    QLineEdit* digits = Edit("IDC_DIGITS");
    digits->clear();
    digits->setFocus();
    TakeStages();

    Type(digits, "25");
    EXPECT_EQ(digits->text(), QStringLiteral("25"));
    // No TakeStages() follows the typing, so the 10 expected next has to come from the focus
    // change itself.
    Edit("IDC_EXTENSIONS")->setFocus();

    EXPECT_EQ(digits->text(), QStringLiteral("10"));
}

// The standard delimiters in effect, with "*" for the specified delimiter string, as
// the parse preview's analyzer splits a name with them.
TEST_F(MainDlgTest, StandardDelimitersReachTheParserWithTheMarker)
{
    struct Case {
        const char* delimiters;
        const char* elements[3];
    };
    // The name is "a_b--c.txt" throughout. With "_-" it splits at "_" and at "--" into three
    // elements; with no standard delimiter only "--" splits it, "a_b" stays whole and the third
    // element is empty.
    const Case cases[] = {
        {"_-", {"a", "b", "c"}},
        {"", {"a_b", "c", ""}}, // only "*", the specified "--"
        {"/", {"a", "b", "c"}}, // refused: the default set is back
    };
    auto* preview = Control<CStructView>("IDC_PARSE_PREVIEW");
    Edit("IDC_MARK_DELIM")->setText(QStringLiteral("--"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delimiters);
        Edit("IDC_STD_DELIMS")->setText(QString::fromUtf8(c.delimiters));
        // Zeroed first, so an element the parser does not write reads as empty text.
        NameRecord rec{};
        CopyField(rec.name, "a_b--c.txt");
        CopyField(rec.markText, "--");
        ASSERT_EQ(preview->Parse(rec), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FieldText(rec.elements[i]), c.elements[i]) << "element " << i + 1;
    }
}

// Nothing is clicked before the checks. They hold because main gives the dialog an empty config
// folder, so no remembered folder changes the output choice. No prefix button is checked at the
// start, whereas IDC_OUT_SAME is.
TEST_F(MainDlgTest, StartsWithTheDefaultSettings)
{
    struct Expected {
        const char* name;
        bool enabled;
        bool checked;
    };
    const Expected controls[] = {
        {"IDC_NO_SUBDIRS", true, false},     {"IDC_USE_SEQ", true, false},
        {"IDC_USE_PREFIX", true, false},     {"IDC_PREFIX_ALLDIRS", false, false},
        {"IDC_PREFIX_SUBDIR", false, false}, {"IDC_PREFIX_CUSTOM", false, false},
        {"IDC_REPLACE_MARK", true, false},   {"IDC_OUT_SAME", true, true},
        {"IDC_OUT_OTHER", true, false},      {"IDC_OUT_BROWSE", false, false},
        {"IDC_TARGET_BROWSE", true, false},
    };
    for (const Expected& c : controls) {
        EXPECT_EQ(Button(c.name)->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(Button(c.name)->isChecked(), c.checked) << c.name;
    }
    for (const char* name : {"IDC_DIGITS", "IDC_PREFIX_TEXT", "IDC_REPLACE_TEXT", "IDC_OUT_DIR"})
        EXPECT_FALSE(Edit(name)->isEnabled()) << name;
    EXPECT_FALSE(Control<QWidget>("IDC_DIGITS_LABEL")->isEnabled());
    EXPECT_FALSE(Control<QWidget>("IDC_DIGITS_SPIN")->isEnabled());
    EXPECT_TRUE(Edit("IDC_TARGET_DIR")->isReadOnly());
    EXPECT_EQ(Edit("IDC_STD_DELIMS")->text(), QString::fromUtf8(kDefaultSet));
    EXPECT_TRUE(Edit("IDC_DIGITS")->text().isEmpty());
    EXPECT_EQ(Rows()->rowCount(), 0);
}

TEST_F(MainDlgTest, CheckBoxesEnableTheirControls)
{
    struct Case {
        const char* checkBox;
        std::vector<const char*> dependents;
    };
    const Case cases[] = {
        {"IDC_USE_SEQ", {"IDC_DIGITS_LABEL", "IDC_DIGITS", "IDC_DIGITS_SPIN"}},
        {"IDC_REPLACE_MARK", {"IDC_REPLACE_TEXT"}},
    };
    for (const Case& c : cases) {
        // Relies on both check boxes starting unchecked: the first click switches on, the second
        // off again.
        for (const bool on : {true, false}) {
            Button(c.checkBox)->click();
            for (const char* dependent : c.dependents)
                EXPECT_EQ(Control<QWidget>(dependent)->isEnabled(), on) << c.checkBox << " -> " << dependent;
        }
    }
}

// The prefix text box depends on two things, the check box being on and the custom choice being
// selected. Switching the group off must only disable it, leaving the chosen button and the typed
// text for when it is switched on again.
TEST_F(MainDlgTest, PrefixGroupKeepsItsChoiceWhileDisabled)
{
    const auto enabled = [this](const char* name) { return Control<QWidget>(name)->isEnabled(); };

    Button("IDC_USE_PREFIX")->click();
    EXPECT_TRUE(enabled("IDC_PREFIX_ALLDIRS") && enabled("IDC_PREFIX_SUBDIR") && enabled("IDC_PREFIX_CUSTOM"));
    EXPECT_FALSE(enabled("IDC_PREFIX_TEXT"));

    Button("IDC_PREFIX_CUSTOM")->click();
    EXPECT_TRUE(enabled("IDC_PREFIX_TEXT"));
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("abc"));
    Button("IDC_PREFIX_SUBDIR")->click();
    EXPECT_FALSE(enabled("IDC_PREFIX_TEXT"));

    Button("IDC_USE_PREFIX")->click();
    EXPECT_FALSE(enabled("IDC_PREFIX_ALLDIRS") || enabled("IDC_PREFIX_SUBDIR") || enabled("IDC_PREFIX_CUSTOM"));
    EXPECT_TRUE(Button("IDC_PREFIX_SUBDIR")->isChecked());
    EXPECT_EQ(Edit("IDC_PREFIX_TEXT")->text(), QStringLiteral("abc"));

    // Switching back on must follow the kept choice, the subfolder button, and not simply enable
    // the whole group; the text box therefore stays disabled.
    Button("IDC_USE_PREFIX")->click();
    EXPECT_TRUE(enabled("IDC_PREFIX_SUBDIR"));
    EXPECT_FALSE(enabled("IDC_PREFIX_TEXT"));
}

TEST_F(MainDlgTest, OutputFolderIsEnabledOnlyForAGivenFolder)
{
    Button("IDC_OUT_OTHER")->click();
    EXPECT_TRUE(Edit("IDC_OUT_DIR")->isEnabled());
    EXPECT_TRUE(Button("IDC_OUT_BROWSE")->isEnabled());
    Button("IDC_OUT_SAME")->click();
    EXPECT_FALSE(Edit("IDC_OUT_DIR")->isEnabled());
    EXPECT_FALSE(Button("IDC_OUT_BROWSE")->isEnabled());
}

TEST_F(MainDlgTest, DigitArrowsStepTheBoxWithinItsRange)
{
    Button("IDC_USE_SEQ")->click();
    QLineEdit* digits = Edit("IDC_DIGITS");
    // findChildren() lists direct children in their stacking order, normally that of creation, so
    // the up arrow is expected first. The size check guards the two index reads.
    auto arrows = Control<QWidget>("IDC_DIGITS_SPIN")->findChildren<QAbstractButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QAbstractButton* up = arrows[0];
    QAbstractButton* down = arrows[1];
    digits->clear();

    up->click();
    EXPECT_EQ(digits->text(), QStringLiteral("1"));
    up->click();
    EXPECT_EQ(digits->text(), QStringLiteral("2"));
    down->click();
    // The first click goes from 2 to 1; the second must stop at the lower end.
    down->click();
    EXPECT_EQ(digits->text(), QStringLiteral("1"));
    digits->setText(QStringLiteral("10"));
    QTest::keyClick(digits, Qt::Key_Up);
    EXPECT_EQ(digits->text(), QStringLiteral("10"));
    QTest::keyClick(digits, Qt::Key_Down);
    EXPECT_EQ(digits->text(), QStringLiteral("9"));
    // A typed number not yet corrected steps from the nearer end of the range.
    digits->setText(QStringLiteral("25"));
    // The first step down from 25 lands on 10 itself, not on 9.
    down->click();
    EXPECT_EQ(digits->text(), QStringLiteral("10"));
}

TEST_F(MainDlgTest, DigitsBoxTakesDigitsOnlyAndEditBoxesOnlyCp932)
{
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->clear();
    QTest::keyClicks(Edit("IDC_DIGITS"), QStringLiteral("4x"));
    EXPECT_EQ(Edit("IDC_DIGITS")->text(), QStringLiteral("4"));

    QLineEdit* extensions = Edit("IDC_EXTENSIONS");
    extensions->insert(QStringLiteral("jpg"));
    // CP932 has no é, so this insert must leave the text as it was.
    extensions->insert(QStringLiteral("é"));
    EXPECT_EQ(extensions->text(), QStringLiteral("jpg"));
}

// A paste keeps the characters CP932 holds and leaves out the others, whole
// characters beyond the first plane among them, with the cursor behind the kept text.
TEST_F(MainDlgTest, PasteKeepsTheCharactersCp932Holds)
{
    // Cursor positions count UTF-16 units, so "写真.jpg" ends at 6. Pasting "xéy" into "ab" at 1
    // keeps "xy" and leaves the cursor at 1 + 2 = 3. 😀 takes two units, and both have to go.
    struct Case {
        const char* before;
        int cursor;
        const char* pasted;
        const char* after;
        int cursorAfter;
    };
    const Case cases[] = {
        {"", 0, "写真é.jpg", "写真.jpg", 6},
        {"ab", 1, "xéy", "axyb", 3},
        {"", 0, "😀a😀", "a", 1},
        {"jpg", 3, "é", "jpg", 3},
        // 〜 as input methods type it (U+301C) is CP932's 0x8160.
        {"", 0, "〜ソ", "〜ソ", 2},
    };
    QLineEdit* edit = Edit("IDC_PREFIX_TEXT");
    edit->setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        edit->setText(QString::fromUtf8(c.before));
        // Must follow setText(), which moves the cursor to the end.
        edit->setCursorPosition(c.cursor);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));

        edit->paste();

        EXPECT_EQ(edit->text().toStdString(), c.after);
        EXPECT_EQ(edit->cursorPosition(), c.cursorAfter);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainDlgTest, ReadsTheSettingsFromTheControlsAsCp932)
{
    Edit("IDC_EXTENSIONS")->setText(QStringLiteral("jpg;png"));
    Button("IDC_NO_SUBDIRS")->click();
    Edit("IDC_MARK_DELIM")->setText(QStringLiteral("表"));
    Button("IDC_USE_SEQ")->click();
    Edit("IDC_DIGITS")->setText(QStringLiteral("3"));
    Button("IDC_USE_PREFIX")->click();
    Button("IDC_PREFIX_CUSTOM")->click();
    Edit("IDC_PREFIX_TEXT")->setText(QStringLiteral("写真"));
    Button("IDC_REPLACE_MARK")->click();
    Edit("IDC_REPLACE_TEXT")->setText(QStringLiteral("ｱ"));
    Button("IDC_OUT_OTHER")->click();
    Edit("IDC_OUT_DIR")->setText(QStringLiteral("出力"));

    const ConvertSettings settings = dialog->ReadSettings();
    EXPECT_EQ(settings.extensions, "jpg;png");
    EXPECT_TRUE(settings.noSubdirs);
    // The default set is plain ASCII, whose bytes are the same in UTF-8 and CP932, so it needs no
    // Sjis conversion, unlike the Japanese texts below.
    EXPECT_EQ(settings.stdDelims, kDefaultSet);
    EXPECT_EQ(settings.markDelim, Sjis("表"));
    EXPECT_TRUE(settings.useSeq);
    EXPECT_EQ(settings.digits, 3);
    EXPECT_TRUE(settings.usePrefix);
    EXPECT_EQ(settings.prefixMode, PrefixMode::Custom);
    EXPECT_EQ(settings.prefixText, Sjis("写真"));
    EXPECT_TRUE(settings.replaceMark);
    EXPECT_EQ(settings.replaceText, Sjis("ｱ"));
    EXPECT_EQ(settings.outMode, OutMode::Other);
    EXPECT_EQ(settings.outDir, Sjis("出力"));

    // The stages read check states whether or not a control is enabled.
    Button("IDC_USE_PREFIX")->click();
    // The click above has disabled the prefix buttons, yet the custom choice must still be
    // reported.
    EXPECT_EQ(dialog->ReadSettings().prefixMode, PrefixMode::Custom);
    EXPECT_EQ(MainDlgTest::messages.size(), 0u);
}

} // namespace
