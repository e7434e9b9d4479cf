// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-cli: the command-line companion over the program's data folder.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "app/cli.h"

// Wrapped in QFile so that runCli can write through QIODevice. If either stream cannot be opened,
// the program exits with 1 before any command runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 1;
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's name, and runCli takes the arguments without it.
    args.removeFirst();
    const int status = velmara::runCli(args, out, err, velmara::cliDefaultHome());
    // Writes out what the QFile objects still hold, before the status is returned.
    out.flush();
    err.flush();
    return status;
}
