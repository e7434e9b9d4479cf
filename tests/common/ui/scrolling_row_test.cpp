// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/scrolling_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmara {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A page with a row of ten buttons and a label above a list that takes the
// rest of the height.
struct Page {
    Page() {
        auto* buttons = new QHBoxLayout;
        for (int i = 1; i <= 10; ++i)
            buttons->addWidget(new QPushButton(QStringLiteral("Кнопка %1").arg(i)));
        label = new QLabel(QStringLiteral("Итог"));
        buttons->addWidget(label);
        row = new ScrollingRow(buttons, &page);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(row);
        layout->addWidget(new QWidget(&page), 1);
    }
    int controlsHeight() const { return row->widget()->sizeHint().height(); }
    QWidget page;
    ScrollingRow* row;
    QLabel* label;
};

TEST(ScrollingRow, ANarrowPageScrollsTheRowAndMakesRoomForTheBar) {
    Page p;
    const int wide = p.row->widget()->minimumSizeHint().width();
    EXPECT_LT(p.page.minimumSizeHint().width(), 100);  // the row does not hold the page wide
    p.page.resize(wide / 2, 300);
    p.page.show();
    settle();
    EXPECT_TRUE(p.row->horizontalScrollBar()->isVisible());
    EXPECT_EQ(p.row->height(),
              p.controlsHeight() + p.row->horizontalScrollBar()->sizeHint().height());
    p.row->horizontalScrollBar()->setValue(p.row->horizontalScrollBar()->maximum());
    EXPECT_TRUE(p.row->viewport()->rect().contains(
        p.label->mapTo(p.row->viewport(), p.label->rect().center())));  // the last control in reach

    p.page.resize(wide + 100, 300);
    settle();
    EXPECT_FALSE(p.row->horizontalScrollBar()->isVisible());
    EXPECT_EQ(p.row->height(), p.controlsHeight());

    // A control that grows (a longer total) brings the bar back.
    p.label->setText(QString(200, QChar(u'0')));
    settle();
    EXPECT_TRUE(p.row->horizontalScrollBar()->isVisible());
    EXPECT_EQ(p.row->height(),
              p.controlsHeight() + p.row->horizontalScrollBar()->sizeHint().height());
}

}  // namespace
}  // namespace velmara
