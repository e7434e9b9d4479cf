// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-sample DATA_FOLDER [SOURCE_FOLDER]
// Writes the delivered sample data as table files into DATA_FOLDER, unless
// that folder already exists (then nothing is touched).
#include <QCoreApplication>
#include <QTextStream>

#include "store/sample_data.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: velmara-sample DATA_FOLDER [SOURCE_FOLDER]\n";
        return 2;
    }
    bool created = false;
    const velmara::Status s = args.size() > 2
                                  ? velmara::createDataFolder(args[1], &created, args[2])
                                  : velmara::createDataFolder(args[1], &created);
    if (!s) {
        QTextStream(stderr) << "velmara-sample: " << s.message() << "\n";
        return 1;
    }
    QTextStream(stdout) << (created ? "created " : "kept existing ") << args[1] << "\n";
    return 0;
}
