// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/build_info.h"
#include "common/files.h"
#include "common/help_topics.h"

namespace velmara {

// The candidates are tried in a fixed order: the program folder, then "help/" beside the
// executable, then the installed folder reached from the executable by VELMARA_SHARE_FROM_PROGRAM.
// With an empty executableDir, only the program folder is tried.
QString helpFolder(const QString& programPath, const QString& executableDir) {
    const QString own = withTrailingSlash(programPath) + QStringLiteral("help/");
    QStringList places{own};
    if (!executableDir.isEmpty()) {
        const QString exe = withTrailingSlash(executableDir);
        // QDir::cleanPath resolves the ".." steps of the relative share path, so the returned
        // folder is a plain path.
        places << exe + QStringLiteral("help/")
               << withTrailingSlash(
                      QDir::cleanPath(exe + QStringLiteral(VELMARA_SHARE_FROM_PROGRAM))) +
                      QStringLiteral("help/");
    }
    for (const QString& place : places) {
        if (QFileInfo(place + QStringLiteral("index.html")).isFile()) return place;
    }
    return own;
}

QString helpFolder(const QString& programPath) {
    // Without a QCoreApplication instance, applicationDirPath is not asked, and the empty
    // directory limits the search to programPath.
    return helpFolder(programPath, QCoreApplication::instance()
                                       ? QCoreApplication::applicationDirPath()
                                       : QString());
}

QString helpTarget(int hlpIndex) {
    // Debtors is the one index whose page is not its own number; it points into page 3 at the
    // anchor "dolg".
    if (hlpIndex == help::Debtors) return QStringLiteral("3.htm#dolg");
    return QStringLiteral("%1.htm").arg(hlpIndex);
}

QUrl helpUrl(const QString& folder, const QString& target) {
    // The target is split at its first '#': "3.htm#dolg" becomes the file folder + "3.htm" with
    // fragment "dolg". Passing it whole to fromLocalFile would make the '#' part of the file name.
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(folder + (hash < 0 ? target : target.left(hash)));
    if (hash >= 0) url.setFragment(target.mid(hash + 1));
    return url;
}

}  // namespace velmara
