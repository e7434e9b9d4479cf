// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/chart_look.h"

namespace velmara {

// A second press falls back to names only; turning it on clears mnProc_, so at most one of the two
// checks is on.
void ChartLook::toggleSum() {
    if (mnSum_) {
        mnSum_ = false;
        labels_ = Labels::Name;
    } else {
        mnSum_ = true;
        mnProc_ = false;
        labels_ = Labels::Sum;
    }
}

void ChartLook::toggleProc() {
    if (mnProc_) {
        mnProc_ = false;
        labels_ = Labels::Name;
    } else {
        mnProc_ = true;
        mnSum_ = false;
        labels_ = Labels::Percent;
    }
}

void ChartLook::normalView() {
    rotation_ = 0;
    elevation_ = kNormalElevation;
    sorted_ = false;
}

// Both limits are exclusive: from 290, a step of -10 reaches 280 and is refused, leaving 290.
bool ChartLook::moveElevation(int by) {
    const int next = elevation_ + by;
    if (next <= kElevationLow || next >= kElevationHigh) return false;
    elevation_ = next;
    return true;
}

}  // namespace velmara
