// The element order editor as it opens: every text whole, every piece of the list
// whole, the delimiter box as tall as a line of text, and a window the user can
// resize, at the normal scale and at twice that.

#include "CaptionChecks.h"
#include "OrderDlg.h"
#include "QtText.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <std::size_t N>
void Put(char (&field)[N], const QString& text)
{
    const CString bytes = qttext::toCp932(text);
    ASSERT_LT(bytes.size(), N);
    std::memcpy(field, bytes.c_str(), bytes.size() + 1);
}

TEST(OrderDlgLayout, OpensWithEveryTextWhole)
{
    NameRecord rec{};
    Put(rec.elements[0], QStringLiteral("2024年夏_北海道旅行の写真"));
    Put(rec.elements[1], QStringLiteral("01"));
    Put(rec.delims[0], QStringLiteral("_"));
    Put(rec.ext, QStringLiteral("jpg"));
    Put(rec.prefix, QStringLiteral("写真"));
    COrderDlg dlg;
    dlg.setUseSeq(true);
    dlg.setUsePrefix(true);
    dlg.order().Load(rec);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());

    ExpectEveryCaptionWhole(dlg);
    const auto* list = dlg.findChild<QListWidget*>(QStringLiteral("IDC_ORDER_LIST"));
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    // Where the screen has the room: a laptop's at the normal scale, not at twice it.
    if (dlg.devicePixelRatio() == 1) {
        EXPECT_GE(list->viewport()->height(), list->count() * list->sizeHintForRow(0));
    }
    const auto* delimiter = dlg.findChild<QLineEdit*>(QStringLiteral("IDC_DELIM_EDIT"));
    EXPECT_GE(delimiter->height(), delimiter->sizeHint().height());
    EXPECT_NE(dlg.minimumSize(), dlg.maximumSize());
}

TEST(OrderDlgLayout, OpensWithEveryTextWholeAtTwiceTheScale)
{
    ExpectPassesAtTwiceTheScale("OrderDlgLayout.OpensWithEveryTextWhole");
}

} // namespace
