#pragma once

// Whether a window shows every one of its texts whole, as the layout has placed them,
// at the normal scale of the interface and at twice that.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTemporaryFile>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// Expects every visible caption of the window to have room in full: a label as wide
// as its text (a wrapped one as tall as its lines at its width), a button as wide as
// its text, a group box as wide as its title.
inline void ExpectEveryCaptionWhole(const QWidget& window)
{
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible())
            continue;
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // A push button's text needs less than its look asks for in width.
        const int needed = qobject_cast<const QPushButton*>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 4
                               : button->sizeHint().width();
        EXPECT_GE(button->width(), needed) << button->objectName().toStdString();
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()) + 16)
            << group->title().toStdString();
    }
}

// The scale of the interface is chosen when the application starts, so a test of a
// window at twice the scale runs test (a full name, Suite.Name) again in a child
// process of this executable, on an offscreen screen of 1366 x 768 pixels at twice
// the scale, and expects it to pass there. It skips when this process is that child.
inline void ExpectPassesAtTwiceTheScale(const std::string& test)
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "the interface is scaled already";
    QTemporaryFile screens;
    ASSERT_TRUE(screens.open());
    screens.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + screens.fileName(),
                 QString::fromStdString("--gtest_filter=" + test)});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}
