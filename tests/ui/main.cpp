#include <QApplication>

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog keeps its state in the user's config folder when it closes; every
    // run of the tests gets a folder of its own, so none writes the real one and
    // every dialog opens as on a first start unless a test says otherwise.
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fylora"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
