// The state the dialog keeps between runs: written when it closes, read when the next
// one opens, and a missing or damaged file changing nothing of how it opens.

#include "MainDlgFixture.h"
#include "RememberedState.h"
#include "TestDir.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <fstream>

namespace {

class RememberedStateTest : public MainDlgTest {
public:
    void SetUp() override
    {
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
        MainDlgTest::SetUp();
    }
    void TearDown() override
    {
        CloseMenu();
        MainDlgTest::TearDown();
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    }

    // Opens the dialog as a run does; a window that was never shown cannot be closed.
    void Open()
    {
        dialog = std::make_unique<CFyloraDlg>();
        dialog->installEventFilter(&recorder);
        dialog->show();
        TakeStages();
    }
    // Closes the dialog as the user does and opens the next run's.
    void Reopen()
    {
        dialog->close();
        Open();
    }

    // The menu deletes itself once closed.
    void CloseMenu()
    {
        if (m_menu)
            m_menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a folder box's context menu and hands back its recent folders: the
    // entries after its last separator, with whether each can be chosen.
    std::vector<std::pair<QAction*, bool>> RecentEntries(const char* box)
    {
        CloseMenu();
        emit Edit(box)->customContextMenuRequested(QPoint(2, 2));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            throw std::runtime_error("no context menu");
        m_menu = menu;
        std::vector<std::pair<QAction*, bool>> entries;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                entries.clear();
            else
                entries.emplace_back(action, action->isEnabled());
        }
        return entries;
    }
    std::vector<std::string> RecentTexts(const char* box)
    {
        std::vector<std::string> texts;
        for (const auto& [action, enabled] : RecentEntries(box))
            texts.push_back(qttext::toCp932(action->text()) + (enabled ? "" : " (off)"));
        return texts;
    }

    void Pick(const char* button, const std::string& folder)
    {
        pickerAnswer = QString::fromStdString(folder);
        Button(button)->click();
        TakeStages();
    }

    TestDir config;
    TestDir files;

private:
    QByteArray m_oldConfigHome;
    QPointer<QMenu> m_menu;
};

TEST_F(RememberedStateTest, TheWindowAndTheRecentFoldersComeBackInTheNextRun)
{
    const std::string raw = files.folder(Sjis("古い写真"));
    const std::string photos = files.folder("photos");
    const std::string gone = files.folder("gone");
    const std::string out = files.folder("out");
    files.file("photos/a.jpg");
    Open();
    Pick("IDC_TARGET_BROWSE", gone);
    Pick("IDC_TARGET_BROWSE", photos);
    Button("IDC_OUT_OTHER")->click();
    Pick("IDC_OUT_BROWSE", out);
    // The raw name comes as a file manager hands it over, byte for byte.
    dialog->OpenStartTarget(ReadStartArguments({raw}));
    TakeStages();
    dialog->resize(dialog->sizeHint() + QSize(120, 80));
    const QSize size = dialog->size();
    std::filesystem::remove(gone);

    Reopen();
    EXPECT_EQ(dialog->size(), size);
    EXPECT_TRUE(Edit("IDC_TARGET_DIR")->text().isEmpty()) << "a start opens no folder by itself";
    EXPECT_EQ(RecentTexts("IDC_TARGET_DIR"), (std::vector<std::string>{raw, photos, gone + " (off)"}));
    EXPECT_EQ(RecentTexts("IDC_OUT_DIR"), (std::vector<std::string>{out}));

    RecentEntries("IDC_TARGET_DIR")[1].first->trigger();
    TakeStages();
    EXPECT_EQ(Edit("IDC_TARGET_DIR")->text().toStdString(), photos);
    EXPECT_EQ(Rows()->rowCount(), 1);
    Reopen();
    EXPECT_EQ(RecentTexts("IDC_TARGET_DIR"), (std::vector<std::string>{photos, raw, gone + " (off)"}));
}

// The first start, and a start over a file that is damaged or holds entries of the
// wrong kind, open the window at the size its layout asks for and offer no folder.
TEST_F(RememberedStateTest, AMissingOrDamagedFileChangesNothing)
{
    const std::string photos = files.folder("photos");
    const std::pair<const char*, std::string> cases[] = {
        {"no file", ""},
        {"bytes that are no settings", std::string("\x00\xFF[\x01garbage\n=\x7F\"", 16)},
        {"entries of the wrong kind",
         "[window]\ngeometry=not a geometry\n[recentTargets]\n1\\path=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\nsize=1\n"},
        {"a geometry that is cut short", "[window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n"},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(config.path("Fylora"));
        if (!content.empty())
            config.file("Fylora/Fylora.ini", content);
        Open();
        EXPECT_EQ(dialog->size(), dialog->sizeHint());
        emit Edit("IDC_TARGET_DIR")->customContextMenuRequested(QPoint(2, 2));
        std::unique_ptr<QMenu> standard(Edit("IDC_TARGET_DIR")->createStandardContextMenu());
        ASSERT_TRUE(QApplication::activePopupWidget());
        EXPECT_EQ(QApplication::activePopupWidget()->actions().size(), standard->actions().size())
            << "the box's own menu, and no folder";
        QApplication::activePopupWidget()->close();
        EXPECT_TRUE(RememberedState::Load().recentTargets.empty());
        // The next close writes a file the run after reads.
        Pick("IDC_TARGET_BROWSE", photos);
        dialog->close();
        EXPECT_EQ(RememberedState::Load().recentTargets, (CStringArray{photos}));
    }
}

} // namespace
