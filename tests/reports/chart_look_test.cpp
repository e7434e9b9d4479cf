// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's look: label modes, their check marks and the view's limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reports/chart_look.h"

namespace velmara {
namespace {

using Labels = ChartLook::Labels;

// One table row: a named sequence of presses applied to a new ChartLook, then the label mode and
// the two check marks expected afterwards.
struct Presses {
    std::string name;
    std::vector<std::function<void(ChartLook&)>> presses;
    Labels labels;
    bool sum;
    bool proc;
};

// Each lambda stands for one menu press. Wrapping them in std::function lets a row list any order
// and number of presses.
const auto kSum = [](ChartLook& l) { l.toggleSum(); };
const auto kProc = [](ChartLook& l) { l.toggleProc(); };
const auto kN21 = [](ChartLook& l) { l.namesAndValues(); };

// Each row starts from a fresh ChartLook, where sums are checked. For example, {kSum, kSum}: the
// first press unchecks mnSum and leaves names only, and the second checks it again and brings sums
// back. namesAndValues (kN21) switches the labels to names and values but leaves both check marks
// as they were.
TEST(ChartLookTest, LabelModesAndTheirCheckMarks) {
    // The chart starts with sums (mnSum checked).
    const std::vector<Presses> cases = {
        {"start", {}, Labels::Sum, true, false},
        {"mnSum while checked", {kSum}, Labels::Name, false, false},
        {"mnSum twice", {kSum, kSum}, Labels::Sum, true, false},
        {"mnProc unchecks mnSum", {kProc}, Labels::Percent, false, true},
        {"mnSum then mnProc", {kSum, kSum, kProc}, Labels::Percent, false, true},
        {"mnProc again: names only", {kProc, kProc}, Labels::Name, false, false},
        {"mnSum after mnProc", {kProc, kSum}, Labels::Sum, true, false},
        {"N21 keeps the checks", {kProc, kN21}, Labels::NameAndValue, false, true},
        {"N21 then mnSum while checked", {kN21, kSum}, Labels::Name, false, false},
    };
    for (const Presses& c : cases) {
        // A new object for each row keeps one row's presses out of the next. The row's name is
        // streamed into every failed expectation.
        ChartLook l;
        for (const auto& press : c.presses)
            press(l);
        EXPECT_EQ(l.labels(), c.labels) << c.name;
        EXPECT_EQ(l.mnSum(), c.sum) << c.name;
        EXPECT_EQ(l.mnProc(), c.proc) << c.name;
    }
}

TEST(ChartLookTest, ElevationStaysStrictlyBetween280And380) {
    ChartLook l;
    // Each step moves the elevation by 10. Three steps down from 315 reach 285, and the next step
    // would reach 275, which is not above 280. So the call returns false and the value stays put.
    EXPECT_EQ(l.elevation(), 315);
    EXPECT_TRUE(l.elevationDown());
    EXPECT_TRUE(l.elevationDown());
    EXPECT_TRUE(l.elevationDown());
    EXPECT_EQ(l.elevation(), 285);
    EXPECT_FALSE(l.elevationDown());  // 275 is refused
    EXPECT_EQ(l.elevation(), 285);

    // normalView returns the elevation to 315. Six steps of 10 then reach 375, and a seventh step
    // would reach 385, which is not below 380.
    l.normalView();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(l.elevationUp()) << i;
    EXPECT_EQ(l.elevation(), 375);
    EXPECT_FALSE(l.elevationUp());  // 385 is refused
    EXPECT_EQ(l.elevation(), 375);
}

TEST(ChartLookTest, RotationHasNoLimitAndNormalViewResetsTheView) {
    ChartLook l;
    // Rotation also moves in steps of 10 and wraps modulo 360, so one step down from 0 gives 350.
    l.rotationDown();
    EXPECT_EQ(l.rotation(), 350);
    for (int i = 0; i < 40; ++i)
        l.rotationUp();
    // Forty steps up add 400: (350 + 400) % 360 = 30. No step is refused.
    EXPECT_EQ(l.rotation(), (350 + 400) % 360);
    // Two turns give a pieTurn of 20. normalView resets the rotation, the elevation and the
    // sorting, but not this value.
    l.turnPie();
    l.turnPie();
    l.sortSlices();
    l.elevationUp();
    l.normalView();
    EXPECT_EQ(l.rotation(), 0);
    EXPECT_EQ(l.elevation(), 315);
    EXPECT_FALSE(l.sorted());
    EXPECT_EQ(l.pieTurn(), 20);  // the pie keeps its own turn
}

}  // namespace
}  // namespace velmara
