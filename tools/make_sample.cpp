// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-sample [--help] DATA_FOLDER [SOURCE_FOLDER]
// Writes the delivered sample data as table files into DATA_FOLDER, unless
// that folder already exists (then nothing is touched).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "store/sample_data.h"

// Exit codes: 0 for help or a made or kept folder, 2 for a usage error, 1 when the folder cannot
// be made.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes Velmara's sample data as table files into DATA_FOLDER.\n"
        "A folder that already exists is kept as it is.");
    // The help option answers both -h and --help.
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("DATA_FOLDER", "The data folder to make (a base/ folder).");
    parser.addPositionalArgument(
        "SOURCE_FOLDER", "Tab-separated sample files to read instead of the delivered ones.",
        "[SOURCE_FOLDER]");
    // A name that starts with '-' is given after "--".
    const bool parsed = parser.parse(app.arguments());
    // Help is honoured only when parsing succeeded, so an unknown option next to --help is still
    // an error.
    if (parsed && parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    QString problem;
    // Parse errors are reported first, then a missing folder, then a third positional, which is
    // named in the message.
    if (!parsed) {
        problem = parser.errorText();
    } else if (args.isEmpty()) {
        problem = QStringLiteral("no DATA_FOLDER given");
    } else if (args.size() > 2) {
        problem = QStringLiteral("unexpected argument \"%1\"").arg(args[2]);
    }
    if (!problem.isEmpty()) {
        // Every usage error ends with the usage line, which the tests look for.
        QTextStream(stderr) << "velmara-sample: " << problem
                            << "\nusage: velmara-sample [--help] DATA_FOLDER [SOURCE_FOLDER]\n";
        return 2;
    }
    bool created = false;
    // The source folder is passed only when given; created tells whether the folder was made now
    // or already existed.
    const velmara::Status s = args.size() > 1
                                  ? velmara::createDataFolder(args[0], &created, args[1])
                                  : velmara::createDataFolder(args[0], &created);
    if (!s) {
        QTextStream(stderr) << "velmara-sample: " << s.message() << "\n";
        return 1;
    }
    // The "created " and "kept existing " prefixes are what the tests check to tell a first run
    // from a repeat.
    QTextStream(stdout) << (created ? "created " : "kept existing ") << args[0] << "\n";
    return 0;
}
