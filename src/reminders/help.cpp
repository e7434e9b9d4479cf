// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/help.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "common/files.h"
#include "common/help_topics.h"

namespace velmara {

QString helpFolder(const QString& programPath) {
    const QString own = withTrailingSlash(programPath) + QStringLiteral("help/");
    if (QFileInfo(own + QStringLiteral("index.html")).isFile()) return own;
    if (QCoreApplication::instance()) {
        const QString beside =
            withTrailingSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("help/");
        if (QFileInfo(beside + QStringLiteral("index.html")).isFile()) return beside;
    }
    return own;
}

QString helpTarget(int hlpIndex) {
    if (hlpIndex == help::Debtors) return QStringLiteral("3.htm#dolg");
    return QStringLiteral("%1.htm").arg(hlpIndex);
}

QUrl helpUrl(const QString& folder, const QString& target) {
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(folder + (hash < 0 ? target : target.left(hash)));
    if (hash >= 0) url.setFragment(target.mid(hash + 1));
    return url;
}

}  // namespace velmara
