// SPDX-License-Identifier: GPL-3.0-or-later
// How the report chart is looked at: the 3D view (elevation, rotation, the
// pie's own turn), the order of the pie's slices, what the point labels say
// and whether the legend shows. It outlives the runs: a run changes only
// the data, never the look, so a person's choice stays until changed.
//
// Elevation is in the chart's own degrees: 270 looks straight down on the
// pie, 360 looks at its edge; 315 is the normal view. The buttons move it by
// 10 and only to values strictly between 280 and 380.
#pragma once

namespace velmara {

class ChartLook {
  public:
    // What a point's label says, by series.
    enum class Labels {
        Name,          // pie: name;            bars: name
        Sum,           // pie: name and value;  bars: value
        Percent,       // pie: name and share;  bars: share
        NameAndValue,  // both series: name and value
    };

    static constexpr int kNormalElevation = 315;
    static constexpr int kElevationLow = 280;   // exclusive
    static constexpr int kElevationHigh = 380;  // exclusive
    static constexpr int kStep = 10;

    int elevation() const { return elevation_; }
    int rotation() const { return rotation_; }
    int pieTurn() const { return pieTurn_; }
    bool sorted() const { return sorted_; }
    Labels labels() const { return labels_; }
    bool mnSum() const { return mnSum_; }
    bool mnProc() const { return mnProc_; }
    bool legend() const { return legend_; }

    // mnSum / mnProc: a check turns its mode on (and the other's check
    // off); a second press goes back to names only.
    void toggleSum();
    void toggleProc();
    // N21: names and values on both series; the checks stay as they are.
    void namesAndValues() { labels_ = Labels::NameAndValue; }
    void setLegend(bool on) { legend_ = on; }

    // SpeedButton23 / SpeedButton24: false when the limit kept it unchanged.
    bool elevationDown() { return moveElevation(-kStep); }
    bool elevationUp() { return moveElevation(kStep); }
    // SpeedButton25 / SpeedButton27: no limit (kept within 0..359).
    void rotationUp() { rotation_ = wrap(rotation_ + kStep); }
    void rotationDown() { rotation_ = wrap(rotation_ - kStep); }
    // SpeedButton26: the pie's first slice starts 10 degrees further on.
    void turnPie() { pieTurn_ = wrap(pieTurn_ + kStep); }
    // N10: slices by value, largest first, also those of later runs.
    void sortSlices() { sorted_ = true; }
    // sbRepNormal or a click on the chart: the front view at the normal
    // elevation; the slices keep the places they have now.
    void normalView();

  private:
    bool moveElevation(int by);
    static int wrap(int degrees) { return ((degrees % 360) + 360) % 360; }

    int elevation_ = kNormalElevation;
    int rotation_ = 0;
    int pieTurn_ = 0;
    bool sorted_ = false;
    Labels labels_ = Labels::Sum;
    bool mnSum_ = true;
    bool mnProc_ = false;
    bool legend_ = true;
};

}  // namespace velmara
