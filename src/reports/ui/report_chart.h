// SPDX-License-Identifier: GPL-3.0-or-later
// The report chart `Rep`: shows the content of the last run in the chart's
// look, and hands out the same drawing as a picture or on a printer page.
//
// Owns its content and its look. The pie's slices keep their order; while
// the look asks for sorted slices, new content is put in order by value,
// largest first.
#pragma once

#include <QImage>
#include <QWidget>

#include "reports/chart_look.h"
#include "reports/ui/chart_drawing.h"

class QPrinter;

namespace velmara {

class ReportChart : public QWidget {
    Q_OBJECT

  public:
    // The size the chart has on a printed page before it is scaled to fit.
    static constexpr QSize kPrintSize{800, 600};

    explicit ReportChart(QChar decSep, QWidget* parent = nullptr);

    const ChartContent& content() const { return content_; }
    void setContent(ChartContent content);
    void clear();

    const ChartLook& look() const { return look_; }
    // Changes the look and redraws; sorting the slices puts the present ones
    // in order too.
    template <class Change>
    void changeLook(Change change) {
        change(look_);
        if (look_.sorted()) sortPie();
        update();
    }

    // The chart as shown now (at 800 x 600 while it has no size on screen).
    QImage picture() const;
    // Prints the chart on one page of `printer`, turned to landscape when the
    // page is higher than wide, scaled to the page keeping its proportions.
    // False (and `error` filled) when the printer could not start the job.
    bool printOn(QPrinter& printer, QString* error) const;

    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {240, 180}; }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void sortPie();

    QChar decSep_;
    ChartContent content_;
    ChartLook look_;
};

}  // namespace velmara
