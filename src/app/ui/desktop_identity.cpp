// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/desktop_identity.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "common/build_info.h"
#include "common/ui/caption_fit.h"

namespace velmara {

QIcon programIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& file : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

void applyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMARA_APP_ID));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMARA_VERSION));
    QApplication::setWindowIcon(programIcon());
    // The program speaks Russian whatever the system's language, and so do
    // the dialogs Qt makes for it. Without the translation (Debian package
    // qt6-translations-l10n) they stay English; the program works the same.
    CaptionFit::install();
    static QPointer<QTranslator> qtTexts;
    if (!qtTexts) {
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            qtTexts = t;
        } else {
            delete t;
        }
    }
}

}  // namespace velmara
