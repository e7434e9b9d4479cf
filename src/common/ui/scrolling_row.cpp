// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/scrolling_row.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>

namespace velmara {

// The content widget takes the layout and stretches to the viewport; the vertical policy is fixed,
// so the height comes only from sizeHint().
ScrollingRow::ScrollingRow(QLayout* row, QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget(this);
    row->setContentsMargins(0, 0, 0, 0);
    content->setLayout(row);
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The page's own background shows through.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

QSize ScrollingRow::sizeHint() const {
    const QSize content = widget()->sizeHint();
    int height = content.height();
    // With content 30 high and a bar 12 high, the row asks for 42 while the bar is shown and 30
    // otherwise.
    if (barShown_) height += horizontalScrollBar()->sizeHint().height();
    return {content.width(), height};
}

QSize ScrollingRow::minimumSizeHint() const {
    // Any width will do: the controls scroll instead.
    return {0, sizeHint().height()};
}

void ScrollingRow::followWidth() {
    // The bar is needed only when the area is narrower than the controls' minimum width; a change
    // asks the layout for a new height.
    const bool bar = width() < widget()->minimumSizeHint().width();
    if (bar != barShown_) {
        barShown_ = bar;
        updateGeometry();  // the row's height follows the bar
    }
}

void ScrollingRow::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    // The base class lays out the viewport first, so the new width is known before the bar is
    // decided.
    followWidth();
}

bool ScrollingRow::eventFilter(QObject* watched, QEvent* e) {
    // The base class's handling runs first and its answer is returned unchanged; a layout request
    // from the content means its wanted width may have changed.
    const bool done = QScrollArea::eventFilter(watched, e);
    if (watched == widget() && e->type() == QEvent::LayoutRequest) {
        updateGeometry();  // the controls want another width
        followWidth();
    }
    return done;
}

}  // namespace velmara
