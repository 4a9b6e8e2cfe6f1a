#include "TestDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test runs in a process of its own; its passes write their journals into a
    // state folder of its own, so that no dialog takes up another test's last pass, and
    // the dialog keeps its remembered folders in a config folder of its own, so that
    // none writes the real one and every dialog opens as on a first start unless a
    // test says otherwise.
    const TestDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    const TestDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fylora"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
