// SPDX-License-Identifier: GPL-3.0-or-later
// Velmara: the program's start. Reads no arguments but --help and --version.

#include <cstdio>

#include "app/program_arguments.h"
#include "app/ui/application.h"
#include "app/ui/launch.h"

using namespace velmara;

namespace {

int tell(const ProgramAnswer& answer) {
    std::fputs(answer.out.toUtf8().constData(), stdout);
    std::fputs(answer.err.toUtf8().constData(), stderr);
    return answer.status;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before QApplication, which would need a window system.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const auto answer = answerInfoOption(args)) return tell(*answer);
    VelmaraApplication app(argc, argv);
    if (const auto refused = refuseArguments(QCoreApplication::arguments().mid(1)))
        return tell(*refused);
    return launchProgram();
}
