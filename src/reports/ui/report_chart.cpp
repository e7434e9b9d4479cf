// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/report_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace velmara {

// A widget that keeps its own copy of the chart content, the look and the decimal separator, and
// hands all three to drawChart for the screen, the saved picture and the printed page, so all
// three show the same drawing. setContent and changeLook re-sort the pie slices whenever the look
// asks for sorting. clear empties the title and both series but keeps barsActive and the look.
// Printing draws at kPrintSize and scales the result to fit the page.
ReportChart::ReportChart(QChar decSep, QWidget* parent) : QWidget(parent), decSep_(decSep) {
    setObjectName(QStringLiteral("Rep"));
    // Qt does not erase the background before paintEvent, so each paint has to cover the whole
    // rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ReportChart::setContent(ChartContent content) {
    content_ = std::move(content);
    if (look_.sorted()) sortPie();
    update();
}

void ReportChart::clear() {
    content_.title.clear();
    content_.pie.clear();
    // barsActive is left as it was, so an empty chart keeps the kind of the last content.
    content_.bars.clear();
    update();
}

void ReportChart::sortPie() {
    // Orders by value, largest first, and keeps equal values in their incoming order: 5, 8, 5
    // becomes 8, 5, 5, with the first 5 still ahead of the second.
    std::stable_sort(content_.pie.begin(), content_.pie.end(),
                     [](const ChartItem& a, const ChartItem& b) { return a.value > b.value; });
}

QImage ReportChart::picture() const {
    // The on-screen size is used only when the widget is visible and larger than 10 pixels in both
    // directions; otherwise the picture is drawn at 800 x 600.
    const QSize s = width() > 10 && height() > 10 && isVisible() ? size() : kPrintSize;
    return chartImage(s, content_, look_, decSep_);
}

bool ReportChart::printOn(QPrinter& printer, QString* error) const {
    if (printer.pageLayout().orientation() != QPageLayout::Landscape) {
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        // The page is turned only when it is currently taller than it is wide.
        if (page.width() < page.height()) printer.setPageOrientation(QPageLayout::Landscape);
    }
    printer.setDocName(QStringLiteral("Велмара. Печать отчета."));
    QPainter p;
    if (!p.begin(&printer)) {
        if (error) *error = QStringLiteral("Принтер не готов к печати.");
        return false;
    }
    // The page rectangle is read again after the painter starts, because turning the page to
    // landscape swaps its width and height.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF target(1, 1, page.width() - 1, page.height() - 1);
    // For example, a 4800 x 3400 page gives a 4799 x 3399 target. The scale is then min(5.999,
    // 5.665) = 5.665, so the chart is 4532 x 3399 and is shifted right by 1 + 267 / 2 = 134.5.
    const double scale =
        std::min(target.width() / kPrintSize.width(), target.height() / kPrintSize.height());
    p.translate(target.left() + (target.width() - kPrintSize.width() * scale) / 2,
                target.top() + (target.height() - kPrintSize.height() * scale) / 2);
    p.scale(scale, scale);
    drawChart(p, QRectF(QPointF(0, 0), QSizeF(kPrintSize)), content_, look_, decSep_);
    if (!p.end()) {
        if (error) *error = QStringLiteral("Печать не удалась.");
        return false;
    }
    return true;
}

void ReportChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawChart(p, QRectF(rect()), content_, look_, decSep_);
}

void ReportChart::mouseReleaseEvent(QMouseEvent* e) {
    // A click counts only when the left button is released inside the widget, so pressing and then
    // dragging out does not emit clicked.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(e);
}

}  // namespace velmara
