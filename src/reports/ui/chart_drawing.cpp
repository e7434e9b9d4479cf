// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/chart_drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmara {

namespace {

constexpr double kPi = std::numbers::pi;
double rad(double degrees) {
    return degrees * kPi / 180.0;
}

// A palette that stays apart on screen and on paper, for points without a
// colour of their own.
const QRgb kPalette[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948,
                         0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC, 0x1F77B4, 0x2CA02C,
                         0xD62728, 0x9467BD, 0x8C564B, 0x17BECF};

// Small negative values print as "-0.00", which is shown as "0.00". The point is then swapped for
// the separator, so -0.004 gives "0,00".
QString fixed2(double v, QChar sep) {
    QString s = QString::number(v, 'f', 2);
    if (s == QLatin1String("-0.00")) s = QStringLiteral("0.00");
    s.replace(QLatin1Char('.'), sep);
    return s;
}

// A whole percent loses its ".0": a share of 0.25 gives "25 %", and 0.1234 gives "12,3 %" with a
// comma separator.
QString percentText(double share, QChar sep) {
    QString s = QString::number(share * 100.0, 'f', 1);
    if (s.endsWith(QLatin1String(".0"))) s.chop(2);
    s.replace(QLatin1Char('.'), sep);
    return s + QStringLiteral(" %");
}

// Negative values count as zero, so the pie gives them no slice.
double positiveTotal(const std::vector<ChartItem>& items) {
    double t = 0;
    for (const ChartItem& i : items)
        t += std::max(0.0, i.value);
    return t;
}

// Bar shares are taken over magnitudes, so a negative bar also gets a positive share.
double absTotal(const std::vector<ChartItem>& items) {
    double t = 0;
    for (const ChartItem& i : items)
        t += std::fabs(i.value);
    return t;
}

// A factor above 1 lightens and one below 1 darkens; each channel is clamped to [0, 1].
QColor shaded(const QColor& c, double factor) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(c.redF() * factor, 0.0, 1.0)),
                            static_cast<float>(std::clamp(c.greenF() * factor, 0.0, 1.0)),
                            static_cast<float>(std::clamp(c.blueF() * factor, 0.0, 1.0)));
}

QFont pixelFont(double px, bool bold = false) {
    QFont f(QStringLiteral("Sans Serif"));
    // The size is rounded and never smaller than 6 pixels, whatever px is.
    f.setPixelSize(std::max(6, static_cast<int>(std::lround(px))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The text of a point's label in the chart's label mode.
QString labelText(const ChartItem& item, double share, bool bars, ChartLook::Labels mode,
                  QChar sep) {
    // Bars show their names on the axis, so Sum and Percent give the bare number there, while the
    // pie puts the name in front. NameAndValue gives the name and sum in both, and drawBars
    // rewrites it on two lines.
    switch (mode) {
        case ChartLook::Labels::Name:
            return item.label;
        case ChartLook::Labels::Sum:
            return bars ? fixed2(item.value, sep)
                        : item.label + QLatin1Char(' ') + fixed2(item.value, sep);
        case ChartLook::Labels::Percent:
            return bars ? percentText(share, sep)
                        : item.label + QLatin1Char(' ') + percentText(share, sep);
        case ChartLook::Labels::NameAndValue:
            return item.label + QLatin1Char(' ') + fixed2(item.value, sep);
    }
    // Reached only for a mode outside the listed ones.
    return item.label;
}

// ---- the pie

// The view of the pie: a unit cylinder, top face at z = 0 and bottom at
// z = -depth, seen after tilting by the elevation and turning by the
// rotation, projected straight onto the screen.
struct PieView {
    // The cosine and sine of the tilt A and of the turn B, in the order the aggregate
    // initialisation in drawPie fills them.
    double cosA, sinA, cosB, sinB;
    // The cylinder's height as a share of its radius of 1.
    double depth = 0.28;

    // Screen x, screen y (down) and the distance towards the viewer.
    QPointF project(double x, double y, double z, double* toViewer = nullptr) const {
        // The tilt about the screen's horizontal axis mixes y and z by A. Screen y is negated
        // because it grows downward.
        const double sy = -(y * cosA + z * sinA);
        const double d = -y * sinA + z * cosA;
        // The turn by B then mixes x with the tilted depth d, and toViewer is the depth left after
        // both steps.
        const double sx = x * cosB + d * sinB;
        if (toViewer) *toViewer = -x * sinB + d * cosB;
        return {sx, sy};
    }
    // Projecting a normal and keeping only its depth tells whether a face turns towards the viewer
    // (positive) or away (negative).
    double facing(double nx, double ny, double nz) const {
        double d = 0;
        project(nx, ny, nz, &d);
        return d;
    }
};

struct PieLabel {
    QPointF anchor;  // on the rim
    QPointF elbow;
    double y = 0;  // wanted, then placed
    QString text;
    QColor color;
};

// Places labels of one side top to bottom at least `gap` apart inside
// [top, bottom], as near their wanted heights as that allows.
void spread(std::vector<PieLabel*>& side, double gap, double top, double bottom) {
    // The first pass, top down, pushes each label at least gap below the one before. The second
    // pass, bottom up, caps each label and pulls the ones above it. Example: with gap 10, top 0,
    // bottom 25 and wanted heights 5, 6 and 30, the first pass gives 5, 15, 30 and the second
    // gives 5, 15, 25.
    std::sort(side.begin(), side.end(),
              [](const PieLabel* a, const PieLabel* b) { return a->y < b->y; });
    double next = top;
    for (PieLabel* l : side) {
        l->y = std::max(l->y, next);
        next = l->y + gap;
    }
    // When the labels cannot all fit, the second pass wins: none ends below bottom, but the
    // highest ones may then sit above top.
    double limit = bottom;
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        (*it)->y = std::min((*it)->y, limit);
        limit = (*it)->y - gap;
    }
}

void drawPie(QPainter& p, const QRectF& plot, const std::vector<ChartItem>& items,
             const ChartLook& look, double basePx, QChar sep) {
    const double total = positiveTotal(items);
    // Nothing is drawn when no value is positive.
    if (items.empty() || total <= 0) return;

    // An elevation of 270 gives A = 0, where the top face is seen square on as a circle.
    const double a = rad(look.elevation() - 270);
    const double b = rad(look.rotation());
    const PieView v{std::cos(a), std::sin(a), std::cos(b), std::sin(b)};

    // The size of the projected cylinder, for a radius of 1.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // The rim is sampled every 3 degrees on both faces to find the projected extent of the
    // cylinder at radius 1.
    for (int deg = 0; deg < 360; deg += 3) {
        for (double z : {0.0, -v.depth}) {
            const QPointF q = v.project(std::sin(rad(deg)), std::cos(rad(deg)), z);
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
    }

    // The labels take a column on each side; long ones get a smaller font
    // before they are cut, and the pie gets what is left.
    std::vector<QString> texts;
    for (const ChartItem& i : items)
        texts.push_back(labelText(i, std::max(0.0, i.value) / total, false, look.labels(), sep));
    const double maxRoom = plot.width() * 0.32;
    double labelPx = basePx;
    QFont labelFont = pixelFont(labelPx);
    auto widest = [&texts](const QFontMetricsF& m) {
        double w = 0;
        for (const QString& t : texts)
            w = std::max(w, m.horizontalAdvance(t));
        return w;
    };
    // The label font loses half a pixel at a time until the widest label plus its leader room fits
    // in 32% of the plot width. It stops at three quarters of basePx, and labels still too wide
    // are cut when they are drawn.
    while (widest(QFontMetricsF(labelFont)) + basePx * 2.2 > maxRoom && labelPx > basePx * 0.75) {
        labelPx -= 0.5;
        labelFont = pixelFont(labelPx);
    }
    const QFontMetricsF fm(labelFont);
    const double labelRoom = std::min(widest(fm) + basePx * 2.2, maxRoom);
    // The pie's room leaves a label column on each side and 1.2 text lines above and below.
    const QRectF room = plot.adjusted(labelRoom, fm.height() * 1.2, -labelRoom, -fm.height() * 1.2);
    const double scale =
        std::max(1.0, std::min(room.width() / (maxX - minX), room.height() / (maxY - minY)) * 0.96);
    // origin places the middle of the projected extent at the centre of room.
    const QPointF origin(room.center().x() - (minX + maxX) / 2 * scale,
                         room.center().y() - (minY + maxY) / 2 * scale);
    auto at = [&](double deg, double z) {
        const QPointF q = v.project(std::sin(rad(deg)), std::cos(rad(deg)), z);
        return origin + q * scale;
    };

    // The slices' angles, clockwise from twelve o'clock seen from above.
    struct Slice {
        double from, to;
        QColor color;
    };
    std::vector<Slice> slices;
    // Slices start at pieTurn degrees and follow item order. An item of value 0 or less gets zero
    // sweep but keeps its index i, so the colours stay the ones the legend shows.
    double angle = look.pieTurn();
    for (size_t i = 0; i < items.size(); ++i) {
        const double sweep = std::max(0.0, items[i].value) / total * 360.0;
        slices.push_back({angle, angle + sweep, chartColor(items[i], static_cast<int>(i))});
        angle += sweep;
    }

    p.save();
    // The side wall: the parts that face the viewer, lit from the upper left.
    for (const Slice& s : slices) {
        // The wall is drawn in 2-degree pieces so that each piece is lit and culled by its own
        // outward normal; pieces whose normal turns away from the viewer are skipped.
        for (double from = s.from; from < s.to - 1e-9; from += 2.0) {
            const double to = std::min(s.to, from + 2.0);
            const double mid = rad((from + to) / 2);
            const double towards = v.facing(std::sin(mid), std::cos(mid), 0);
            if (towards <= 0) continue;
            const QPointF n = v.project(std::sin(mid), std::cos(mid), 0);
            // A piece is brighter where its normal points left on screen and where it faces the
            // viewer, and the factor is kept within 0.45..0.95 of the slice colour.
            const double light = 0.62 + 0.22 * (-n.x()) + 0.1 * towards;
            const QColor c = shaded(s.color, std::clamp(light, 0.45, 0.95));
            const QPolygonF quad({at(from, 0), at(to, 0), at(to, -v.depth), at(from, -v.depth)});
            p.setPen(QPen(c, 0.8));
            p.setBrush(c);
            p.drawPolygon(quad);
        }
    }
    // The face turned to the viewer: the top, or the bottom seen from below.
    const bool top = v.facing(0, 0, 1) >= 0;
    const double z = top ? 0.0 : -v.depth;
    const QPointF centre = origin + v.project(0, 0, z) * scale;
    for (const Slice& s : slices) {
        if (s.to - s.from <= 0) continue;
        QPolygonF wedge;
        wedge << centre;
        // There is one rim point per 1.5 degrees and at least 2 steps, so even a tiny slice gets a
        // wedge.
        const int steps = std::max(2, static_cast<int>(std::ceil((s.to - s.from) / 1.5)));
        for (int k = 0; k <= steps; ++k)
            wedge << at(s.from + (s.to - s.from) * k / steps, z);
        // The gradient runs down the whole plot rather than the wedge, so neighbouring slices
        // shade alike; a bottom face is drawn darker than a top.
        QLinearGradient g(plot.topLeft(), plot.bottomLeft());
        g.setColorAt(0, shaded(s.color, top ? 1.12 : 0.8));
        g.setColorAt(1, shaded(s.color, top ? 0.97 : 0.7));
        p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, basePx / 10)));
        p.setBrush(g);
        p.drawPolygon(wedge);
    }

    {
        // Labels in two columns beside the pie, spread so that none hides another.
        std::vector<PieLabel> all;
        const double rimGap = basePx * 0.9;
        for (size_t i = 0; i < items.size(); ++i) {
            const Slice& s = slices[i];
            // Items of value 0 or less have no slice and get no label.
            if (s.to - s.from <= 0 && items[i].value <= 0) continue;
            const double mid = (s.from + s.to) / 2;
            const QPointF anchor = at(mid, z);
            QPointF dir = anchor - centre;
            const double len = std::hypot(dir.x(), dir.y());
            // When a slice's rim point projects onto the centre, its leader points straight up.
            dir = len > 1e-6 ? dir / len : QPointF(0, -1);
            PieLabel l;
            l.anchor = anchor;
            l.elbow = anchor + dir * rimGap;
            l.y = l.elbow.y();
            l.text = texts[i];
            l.color = s.color;
            all.push_back(l);
        }
        std::vector<PieLabel*> left, right;
        for (PieLabel& l : all)
            (l.anchor.x() < centre.x() - 0.5 ? left : right).push_back(&l);
        const double gap = fm.height() * 1.05;
        // Labels are spread over the whole plot height, half a line in from each edge and slightly
        // more than one line apart.
        const double topY = plot.top() + fm.height() / 2;
        const double bottomY = plot.bottom() - fm.height() / 2;
        spread(left, gap, topY, bottomY);
        spread(right, gap, topY, bottomY);

        const double leftEdge = origin.x() + minX * scale;
        const double rightEdge = origin.x() + maxX * scale;
        p.setFont(labelFont);
        auto draw = [&](std::vector<PieLabel*>& side, bool onRight) {
            for (PieLabel* l : side) {
                // The column sits at least basePx outside the pie's projected edge, or further out
                // when the elbow already lies beyond that.
                const double colX = onRight ? std::max(rightEdge + basePx, l->elbow.x())
                                            : std::min(leftEdge - basePx, l->elbow.x());
                const QPointF end(colX, l->y);
                p.setPen(QPen(QColor(90, 90, 90), std::max(0.8, basePx / 14)));
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(QPolygonF({l->anchor, l->elbow, end}));
                const double avail = onRight ? plot.right() - colX - basePx * 0.4
                                             : colX - plot.left() - basePx * 0.4;
                // The text is cut with an ellipsis to the width left up to the plot's edge.
                const QString shown = fm.elidedText(l->text, Qt::ElideRight, std::max(avail, 0.0));
                const double w = fm.horizontalAdvance(shown);
                // Right-hand text starts just after the column, and left-hand text ends just
                // before it.
                const QRectF box(onRight ? colX + basePx * 0.3 : colX - basePx * 0.3 - w,
                                 l->y - fm.height() / 2, w, fm.height());
                p.setPen(QColor(30, 30, 30));
                p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
            }
        };
        draw(left, false);
        draw(right, true);
    }
    p.restore();
}

// ---- the bars

void drawBars(QPainter& p, const QRectF& plot, const std::vector<ChartItem>& items,
              const ChartLook& look, double basePx, QChar sep) {
    if (items.empty()) return;
    const double total = absTotal(items);
    // lo and hi start at 0, so the zero line always lies inside the value range.
    double lo = 0, hi = 0;
    for (const ChartItem& i : items) {
        lo = std::min(lo, i.value);
        hi = std::max(hi, i.value);
    }
    // When all values are zero the range would be empty; setting hi to 1 keeps yOf from dividing
    // by zero.
    if (hi - lo <= 0) hi = 1;

    const QFont axisFont = pixelFont(basePx);
    const QFontMetricsF afm(axisFont);
    const int n = static_cast<int>(items.size());

    // The month names under the axis: upright when they fit, slanted otherwise.
    double widest = 0;
    for (const ChartItem& i : items)
        widest = std::max(widest, afm.horizontalAdvance(i.label));
    const double slotGuess = plot.width() * 0.9 / n;
    // Names are slanted when the widest one exceeds 95% of an estimated slot. A name at 45 degrees
    // needs about 0.71 of its width in height.
    const bool slanted = widest > slotGuess * 0.95;
    const double axisRoom = slanted ? widest * 0.71 + afm.height() : afm.height() * 1.6;

    const double a = rad(look.elevation() - 270);
    const double b = rad(look.rotation());
    const double slot0 = plot.width() / (n + 0.6);
    const double depthPx = slot0 * 0.32;
    // d is the on-screen offset of the bars' depth. Its x follows the rotation and its y the
    // elevation, and a negative y sends the depth upward.
    const QPointF d(depthPx * 0.85 * std::cos(b), -depthPx * std::cos(a));

    const double labelRoom = afm.height() * 2.6;
    // Each margin grows by the depth offset on the side it points to, so the shifted back wall
    // stays inside the plot. When there are negative bars, room is also kept below for their
    // labels.
    const double left = plot.left() + std::max(0.0, -d.x()) + basePx;
    const double right = plot.right() - std::max(0.0, d.x()) - basePx;
    const double topY = plot.top() + labelRoom + std::max(0.0, -d.y());
    const double bottomY =
        plot.bottom() - axisRoom - std::max(0.0, d.y()) - (lo < 0 ? labelRoom : 0);
    // Nothing is drawn with less than 4 px per bar or less than 10 px of height.
    if (right - left < n * 4 || bottomY - topY < 10) return;
    const double slot = (right - left) / n;
    const double barW = slot * 0.62;
    // yOf maps lo to bottomY and hi to topY: with lo -50, hi 150, bottomY 300 and topY 100, zero
    // lands at 250.
    auto yOf = [&](double value) { return bottomY - (value - lo) / (hi - lo) * (bottomY - topY); };
    const double zeroY = yOf(0);

    p.save();
    // The back wall with light lines at round values, and the floor.
    const QRectF wall(QPointF(left, topY), QPointF(right, bottomY));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 247, 250));
    p.drawRect(wall.translated(d));
    const double span = hi - lo;
    const double raw = span / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    // The grid step is the first of 1, 2, 2.5, 5 or 10 times the power of ten that reaches a fifth
    // of the span. A span of 200 gives raw 40, mag 10 and step 50.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= m * mag) {
            step = m * mag;
            break;
        }
    }
    p.setPen(QPen(QColor(215, 218, 226), std::max(0.6, basePx / 16)));
    // Lines start at the first multiple of step not below lo; the small tolerance keeps a line at
    // hi itself, so lo -50 and hi 150 give lines from -50 to 150.
    for (double g = std::ceil(lo / step) * step; g <= hi + 1e-9; g += step) {
        const double y = yOf(g);
        p.drawLine(QPointF(left, y) + d, QPointF(right, y) + d);
    }
    QPolygonF floor({QPointF(left, zeroY), QPointF(right, zeroY), QPointF(right, zeroY) + d,
                     QPointF(left, zeroY) + d});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 229, 236));
    p.drawPolygon(floor);

    // The bars, the nearer ones over the sides of the farther ones.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = d.x() >= 0 ? i : n - 1 - i;
    const QFont valueFont = pixelFont(basePx * 0.95);
    const QFontMetricsF vfm(valueFont);
    for (int i : order) {
        const ChartItem& item = items[static_cast<size_t>(i)];
        const QColor c = chartColor(item, i);
        const double x0 = left + slot * i + (slot - barW) / 2;
        const double yv = yOf(item.value);
        // The front spans from the zero line to the value, reaching downward for a negative value.
        const QRectF front(QPointF(x0, std::min(yv, zeroY)),
                           QPointF(x0 + barW, std::max(yv, zeroY)));
        p.setPen(QPen(shaded(c, 0.6), std::max(0.6, basePx / 16)));
        // The side towards the viewer and the top (or bottom) face.
        const double sideX = d.x() >= 0 ? front.right() : front.left();
        p.setBrush(shaded(c, 0.7));
        p.drawPolygon(
            QPolygonF({QPointF(sideX, front.top()), QPointF(sideX, front.top()) + d,
                       QPointF(sideX, front.bottom()) + d, QPointF(sideX, front.bottom())}));
        const double capY = d.y() <= 0 ? front.top() : front.bottom();
        p.setBrush(shaded(c, d.y() <= 0 ? 1.18 : 0.55));
        p.drawPolygon(
            QPolygonF({QPointF(front.left(), capY), QPointF(front.right(), capY),
                       QPointF(front.right(), capY) + d, QPointF(front.left(), capY) + d}));
        QLinearGradient g(front.topLeft(), front.topRight());
        g.setColorAt(0, shaded(c, 1.1));
        g.setColorAt(1, shaded(c, 0.88));
        p.setBrush(g);
        p.drawRect(front);

        // The value label over a bar (under a negative one), fitted to its slot.
        const double share = total > 0 ? std::fabs(item.value) / total : 0;
        QString text = labelText(item, share, true, look.labels(), sep);
        // In this mode the name and the sum go on separate lines.
        if (look.labels() == ChartLook::Labels::NameAndValue)
            text = item.label + QLatin1Char('\n') + fixed2(item.value, sep);
        QFont f = valueFont;
        QFontMetricsF fm(f);
        auto widthOf = [&](const QFontMetricsF& m) {
            double w = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                w = std::max(w, m.horizontalAdvance(line));
            return w;
        };
        // The font loses a pixel at a time while the widest line exceeds 102% of the slot, down to
        // 6 px or 60% of basePx, whichever is larger.
        while (widthOf(fm) > slot * 1.02 && f.pixelSize() > std::max(6.0, basePx * 0.6)) {
            f.setPixelSize(f.pixelSize() - 1);
            fm = QFontMetricsF(f);
        }
        const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
        const double h = fm.height() * lines;
        // The label is centred over the front and the depth together. Its box sits above a bar of
        // value 0 or more, past the cap, and below a negative bar.
        const double cx = front.center().x() + d.x() / 2;
        const QRectF box =
            item.value >= 0
                ? QRectF(cx - slot / 2, front.top() + std::min(0.0, d.y()) - h - 2, slot, h)
                : QRectF(cx - slot / 2, front.bottom() + std::max(0.0, d.y()) + 2, slot, h);
        p.setFont(f);
        p.setPen(QColor(30, 30, 30));
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    }

    // The bottom axis with the months.
    p.setPen(QPen(QColor(110, 110, 110), std::max(0.8, basePx / 12)));
    // Under the labels of the negative bars, when there are any.
    const double axisLineY = bottomY + (lo < 0 ? labelRoom : 0);
    // When depth points down, the names start below the depth offset.
    const double axisY = axisLineY + std::max(0.0, d.y());
    p.drawLine(QPointF(left, axisLineY), QPointF(right, axisLineY));
    p.setFont(axisFont);
    p.setPen(QColor(40, 40, 40));
    for (int i = 0; i < n; ++i) {
        const double cx = left + slot * i + slot / 2;
        const QString& name = items[static_cast<size_t>(i)].label;
        if (!slanted) {
            p.drawText(QRectF(cx - slot / 2, axisY + 3, slot, afm.height()), Qt::AlignCenter, name);
        } else {
            p.save();
            // Slanted names turn about a point near the slot's centre and are right-aligned to it,
            // so each name ends under its own bar.
            p.translate(cx + afm.height() * 0.3, axisY + 4);
            p.rotate(-45);
            const double w = afm.horizontalAdvance(name);
            p.drawText(QRectF(-w, 0, w, afm.height()), Qt::AlignRight | Qt::AlignTop, name);
            p.restore();
        }
    }
    p.restore();
}

// ---- the legend

// Draws the legend at the right of `area` and returns its width (0 when none).
double drawLegend(QPainter& p, const QRectF& area, const std::vector<ChartItem>& items,
                  double basePx) {
    if (items.empty()) return 0;
    const QFont f = pixelFont(basePx);
    const QFontMetricsF fm(f);
    const double swatch = fm.height() * 0.7;
    const double rowH = fm.height() * 1.25;
    double widest = 0;
    for (const ChartItem& i : items)
        widest = std::max(widest, fm.horizontalAdvance(i.label));
    // The legend is never wider than 30% of the area; longer names are cut with an ellipsis.
    const double width = std::min(widest + swatch + basePx * 2.2, area.width() * 0.3);
    const int fits = std::max(1, static_cast<int>((area.height() - basePx) / rowH));
    const int rows =
        static_cast<int>(items.size()) <= fits ? static_cast<int>(items.size()) : fits - 1;
    const bool more = rows < static_cast<int>(items.size());
    const double height = (rows + (more ? 1 : 0)) * rowH + basePx;
    // The legend is right-aligned in the area and centred vertically.
    const QRectF box(area.right() - width, area.center().y() - height / 2, width, height);

    p.save();
    p.setPen(QPen(QColor(200, 200, 205), std::max(0.6, basePx / 16)));
    p.setBrush(QColor(252, 252, 253));
    p.drawRoundedRect(box, basePx * 0.4, basePx * 0.4);
    p.setFont(f);
    for (int i = 0; i < rows; ++i) {
        const ChartItem& item = items[static_cast<size_t>(i)];
        const double y = box.top() + basePx / 2 + rowH * i;
        const QRectF sw(box.left() + basePx * 0.6, y + (rowH - swatch) / 2, swatch, swatch);
        // It uses the same index as the chart, so the swatches match the slices and bars.
        const QColor c = chartColor(item, i);
        p.setPen(shaded(c, 0.7));
        p.setBrush(c);
        p.drawRect(sw);
        const QRectF textBox(sw.right() + basePx * 0.5, y, box.right() - sw.right() - basePx, rowH);
        p.setPen(QColor(30, 30, 30));
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(item.label, Qt::ElideRight, textBox.width()));
    }
    if (more) {
        const double y = box.top() + basePx / 2 + rowH * rows;
        p.setPen(QColor(90, 90, 90));
        p.drawText(QRectF(box.left() + basePx * 0.6, y, width - basePx, rowH),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("… и еще %1").arg(static_cast<int>(items.size()) - rows));
    }
    p.restore();
    return width;
}

// Draws the legend in rows under `area` (for a chart higher than wide
// enough for a legend beside it) and returns its height (0 when none).
double drawLegendBelow(QPainter& p, const QRectF& area, const std::vector<ChartItem>& items,
                       double basePx) {
    if (items.empty()) return 0;
    const QFont f = pixelFont(basePx);
    const QFontMetricsF fm(f);
    const double swatch = fm.height() * 0.7;
    const double rowH = fm.height() * 1.25;
    double widest = 0;
    for (const ChartItem& i : items)
        widest = std::max(widest, fm.horizontalAdvance(i.label));
    const double cellW = std::min(widest + swatch + basePx * 1.8, area.width());
    // As many columns as whole cells fit, and at least one.
    const int columns = std::max(1, static_cast<int>(area.width() / cellW));
    const int n = static_cast<int>(items.size());
    const int maxRows = 3;
    const int rows = std::min(maxRows, (n + columns - 1) / columns);
    // There are at most three rows. When the items do not fit, the last cell gives the count left
    // over: 10 items in 3 columns show 8 names and "… и еще 2".
    const int shown = std::min(n, rows * columns - (n > rows * columns ? 1 : 0));
    const double height = rows * rowH + basePx * 0.6;
    // The grid is centred using only as many columns as there are items.
    const double left = area.center().x() - std::min(columns, n) * cellW / 2;
    const double top = area.bottom() - height;

    p.save();
    p.setFont(f);
    // The loop runs one cell past the last name so that cell can hold the remaining count.
    for (int i = 0; i <= shown && i < rows * columns; ++i) {
        const double x = left + (i % columns) * cellW;
        const double y = top + basePx * 0.3 + (i / columns) * rowH;
        if (i == shown) {
            if (shown < n) {
                p.setPen(QColor(90, 90, 90));
                p.drawText(QRectF(x, y, cellW, rowH), Qt::AlignVCenter | Qt::AlignLeft,
                           QStringLiteral("… и еще %1").arg(n - shown));
            }
            break;
        }
        const ChartItem& item = items[static_cast<size_t>(i)];
        const QRectF sw(x, y + (rowH - swatch) / 2, swatch, swatch);
        const QColor c = chartColor(item, i);
        p.setPen(shaded(c, 0.7));
        p.setBrush(c);
        p.drawRect(sw);
        const QRectF textBox(sw.right() + basePx * 0.4, y, cellW - swatch - basePx * 0.9, rowH);
        p.setPen(QColor(30, 30, 30));
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(item.label, Qt::ElideRight, textBox.width()));
    }
    p.restore();
    return height;
}

}  // namespace

QColor chartColor(const ChartItem& item, int index) {
    // An item's own colour holds red in its low byte, green in the next and blue in the third;
    // higher bits are ignored.
    if (item.color) {
        const uint32_t c = *item.color;
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    }
    const int n = static_cast<int>(std::size(kPalette));
    // Without its own colour, an item takes a palette entry that repeats by index; the double
    // modulo keeps a negative index in range.
    return QColor::fromRgb(kPalette[((index % n) + n) % n]);
}

void drawChart(QPainter& p, const QRectF& area, const ChartContent& content, const ChartLook& look,
               QChar decSep) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Everything, labels and legend included, is clipped to the area.
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    // Text size scales with the area: 800 by 600 gives min(800, 798) / 62, about 12.9 px, and the
    // result is kept within 8..16.
    const double basePx =
        std::clamp(std::min(area.width(), area.height() * 1.33) / 62.0, 8.0, 16.0);
    const double margin = basePx;
    QRectF rest = area.adjusted(margin, margin * 0.6, -margin, -margin);

    // The title lines, wrapped when too long.
    if (!content.title.isEmpty()) {
        const QFont f = pixelFont(basePx * 1.2, true);
        p.setFont(f);
        p.setPen(QColor(25, 35, 60));
        const QString text = content.title.join(QLatin1Char('\n'));
        // The wrapped title is measured before it is drawn, so the chart starts below its last
        // line.
        const QRectF need =
            p.boundingRect(rest, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        p.drawText(rest, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        rest.setTop(need.bottom() + basePx * 0.8);
    }

    // The legend lists whichever set of items is drawn.
    const std::vector<ChartItem>& items = content.barsActive ? content.bars : content.pie;
    if (look.legend()) {
        // Beside the chart when there is width to spare, under it otherwise.
        if (rest.width() >= rest.height() * 1.6) {
            const double w = drawLegend(p, rest, items, basePx);
            if (w > 0) rest.setRight(rest.right() - w - basePx);
        } else {
            const double h = drawLegendBelow(p, rest, items, basePx);
            if (h > 0) rest.setBottom(rest.bottom() - h - basePx * 0.5);
        }
    }
    // Below 20 px in either direction, only the title and legend appear.
    if (rest.width() > 20 && rest.height() > 20) {
        if (content.barsActive)
            drawBars(p, rest, items, look, basePx, decSep);
        else
            drawPie(p, rest, items, look, basePx, decSep);
    }
    p.restore();
}

QImage chartImage(QSize size, const ChartContent& content, const ChartLook& look, QChar decSep) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    drawChart(p, QRectF(QPointF(0, 0), QSizeF(size)), content, look, decSep);
    // The painter is ended before the image is returned, so all drawing is finished in it.
    p.end();
    return image;
}

}  // namespace velmara
