// SPDX-License-Identifier: GPL-3.0-or-later
// What the programs say about themselves on the command line: the version
// and licence (--version of velmara and velmara-cli) and the few arguments
// of the window program.
//
// The window program opens its window over its data folder and reads no
// arguments of its own but --help and --version. Both are answered before
// any window system is touched, so that they work without a display. Qt's
// own options (-platform, -style, ...) are taken by QApplication; whatever is
// left after that is refused, so that a mistyped option is never silently
// ignored.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmara {

// What to print, and the exit status, when the program ends at once.
struct ProgramAnswer {
    int status = 0;
    QString out;  // for standard output
    QString err;  // for standard error
};

// "<program> <version>" on the first line, then the licence.
QString versionText(const QString& program);

// The text of velmara --help.
QString programUsage();

// --help (-h) or --version anywhere in `args` (the command line without the
// program's name): the answer. nullopt when neither is there.
std::optional<ProgramAnswer> answerInfoOption(const QStringList& args);

// The arguments left once Qt has taken its own: none is expected, so any is
// refused with status 2. nullopt when `left` is empty.
std::optional<ProgramAnswer> refuseArguments(const QStringList& left);

}  // namespace velmara
