// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/avatar.h"

#include <QFileInfo>

#include "app/session.h"
#include "common/files.h"

namespace velmara {

QString SetAvatar(Session& s, const QString& fileName) {
    // The extension keeps its dot and is lowered before the check, so "Photo.JPG" gives ".jpg" and
    // is accepted, while a name with no suffix gives just "." and is refused.
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    static const QStringList kinds = {QStringLiteral(".gif"), QStringLiteral(".jpg"),
                                      QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".bmp")};
    if (!kinds.contains(ext)) {
        s.ui.message(QStringLiteral("Такой тип файлов не поддерживается!"),
                     QStringLiteral("Информация"), MessageKind::Information);
        return QString();
    }
    const QString name = QStringLiteral("avatar") + ext;
    const QString target = s.programPath + name;
    // When the chosen file already is the target, say programPath + "avatar.png" chosen again, the
    // copy is skipped so a file is never copied onto itself; only the name is stored.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        QString error;
        if (!CopyFileStream(fileName, target, &error)) {
            s.ui.message(error, QStringLiteral("Ошибка"), MessageKind::Error);
            return QString();
        }
    }
    // Only the bare name goes into the options; the caller gets the full path.
    s.options.avatarFN = name;
    return target;
}

}  // namespace velmara
