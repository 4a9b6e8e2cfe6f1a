/*
 * Loads the toolkit's Japanese catalogue into a translator, installs it application-wide, and
 * reads back texts from a button box and a file dialog built afterwards.
 */
#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The toolkit's standard dialogs speak Japanese beside the program's own texts.
TEST(ToolkitTranslation, StandardDialogTextsAreJapanese)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    // The catalogue comes from a system package, so a machine without it skips the test instead of
    // failing.
    if (!QFile::exists(file))
        GTEST_SKIP() << "no " << file.toStdString() << " (package qt6-translations-l10n)";
    QTranslator translator;
    ASSERT_TRUE(LoadToolkitTranslation(translator));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

    // The toolkit's own file dialog, as it opens where the desktop offers none.
    QFileDialog picker(nullptr, QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい"));
    // Without this option a native dialog may be used, and the child label looked up by object
    // name below need not exist.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::Directory);
    const auto* lookIn = picker.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("アドレス:"));

    QCoreApplication::removeTranslator(&translator);
    // With the translator removed, a new box shows the English source text, which proves that
    // キャンセル came from the catalogue.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Cancel"));
}

} // namespace
