// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests that need a screen of a given size. The offscreen platform
// takes its screens from a configuration file named when the platform
// starts, so such a test runs itself again in a child process whose screen
// has that size:
//
//     if (!test::onScreen(size)) {
//         const test::ChildRun r = test::rerunOnScreen(size);
//         EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
//         return;
//     }
//     ... the checks, on that screen
#pragma once

#include <QSize>
#include <QString>

namespace velmara::test {

// True when the primary screen has `size`. A child started by
// rerunOnScreen whose screen does not have it fails the test instead (so a
// configuration the platform ignores cannot start children forever).
bool onScreen(QSize size);

struct ChildRun {
    int exitCode = -1;
    QString output;  // standard output and error together
};

// Runs the current test alone in a child process of this test program, on
// an offscreen screen of `size` (window frames 2 pixels wide).
ChildRun rerunOnScreen(QSize size);

}  // namespace velmara::test
