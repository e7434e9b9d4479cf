#include "backup/backup.h"

#include <QDir>

#include "app/session.h"
#include "common/files.h"

namespace velmara {

QString backupFolder(const QString& programPath, QDate day) {
    return withTrailingSlash(programPath) + QStringLiteral("RCopy/") +
           day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool RunRCopy(Session& s, bool manual) {
    if (s.db.DBLoadError()) return false;
    const QDate today = s.today();
    if (!manual) {
        if (!s.options.cbRCopy) return false;
        if (s.options.lastRCopyDate.isValid() &&
            s.options.lastRCopyDate.daysTo(today) < s.options.seRCopy) {
            return false;
        }
    }
    s.options.lastRCopyDate = today;
    const QString base = DataPath(s.programPath);
    const QStringList files = QDir(base).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QString target = backupFolder(s.programPath, today);
    QDir().mkpath(target);  // a failure shows up as failed copies below
    for (const QString& name : files) {
        if (name.size() <= 4) continue;
        QString error;
        if (!CopyFileStream(base + name, target + QLatin1Char('/') + name, &error)) {
            s.ui.message(QStringLiteral("Не удалось создать резервную копию базы!"),
                         QStringLiteral("Ошибка"), MessageKind::Error);
            return false;
        }
    }
    s.ui.message(
        QStringLiteral("Создана резервная копия базы.\r\nКопия находится в папке: ") + target,
        QStringLiteral("Информация"), MessageKind::Information);
    return true;
}

}  // namespace velmara
