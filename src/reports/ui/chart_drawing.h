// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of the report chart, the same for the screen, a picture and a
// printer page: the title lines on top, the legend on the right and either
// the pie (a cylinder seen from the chart's elevation and rotation, its
// slices in their colours, labels beside it) or the bars of the months (3D
// boxes over a back wall, the months on the bottom axis).
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "reports/chart_look.h"

class QPainter;

namespace velmara {

// One point of a series: its value, its label and its colour (0x00BBGGRR,
// or none for the next colour of the chart's palette).
struct ChartItem {
    double value = 0;
    QString label;
    std::optional<uint32_t> color;
};

// What the chart shows. `pie` is Series1 in the order of its slices; `bars`
// is Series2; exactly one of them is active.
struct ChartContent {
    QStringList title;
    std::vector<ChartItem> pie;
    std::vector<ChartItem> bars;
    bool barsActive = false;
};

// The colour of the item at `index` of its series.
QColor chartColor(const ChartItem& item, int index);

// Draws the whole chart into `area` of the painter's coordinates. `decSep`
// is the decimal separator of the value labels.
void drawChart(QPainter& p, const QRectF& area, const ChartContent& content, const ChartLook& look,
               QChar decSep);

// The chart drawn on a white picture of `size`.
QImage chartImage(QSize size, const ChartContent& content, const ChartLook& look, QChar decSep);

}  // namespace velmara
