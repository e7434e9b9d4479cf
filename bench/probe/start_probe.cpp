// SPDX-License-Identifier: GPL-3.0-or-later
// The program as main() runs it, over VELMARA_HOME, closing itself once its
// window is shown and painted. It prints the CLOCK_MONOTONIC instant (in
// nanoseconds) at which the window was usable, so that the start benchmark
// can measure a whole process: loading the libraries, the lock, the data,
// the window.
#include <QTimer>

#include <cstdio>
#include <ctime>

#include "app/session.h"
#include "app/ui/application.h"
#include "app/ui/launch.h"
#include "app/ui/main_form.h"

using namespace velmara;

int main(int argc, char** argv) {
    VelmaraApplication app(argc, argv);
    return launchProgram([](Session&, TMainForm& form) {
        QTimer::singleShot(0, &form, [&form] {
            form.repaint();
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
            std::fflush(stdout);
            form.close();
        });
    });
}
