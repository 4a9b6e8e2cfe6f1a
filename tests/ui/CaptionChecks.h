#pragma once

// Whether a window shows every one of its texts whole, as the layout has placed them.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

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
