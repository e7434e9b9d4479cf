#include "backup/backup.h"

#include <QDir>

#include "common/files.h"
#include "common/interaction.h"
#include "settings/options.h"
#include "store/database.h"

namespace velmara {

QString backupFolder(const QString& programPath, QDate day) {
    return withTrailingSlash(programPath) + QStringLiteral("RCopy/") +
           day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool RunRCopy(Database& db, UserInteraction& ui, Options& options, QDate today,
              const QString& programPath, bool manual) {
    if (db.DBLoadError()) return false;
    if (!manual) {
        if (!options.cbRCopy) return false;
        if (options.lastRCopyDate.isValid() &&
            options.lastRCopyDate.daysTo(today) < options.seRCopy) {
            return false;
        }
    }
    options.lastRCopyDate = today;
    const QString base = DataPath(programPath);
    const QStringList files = QDir(base).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QString target = backupFolder(programPath, today);
    QDir().mkpath(target);  // a failure shows up as failed copies below
    for (const QString& name : files) {
        if (name.size() <= 4) continue;
        QString error;
        if (!CopyFileStream(base + name, target + QLatin1Char('/') + name, &error)) {
            ui.message(QStringLiteral("Не удалось создать резервную копию базы!"),
                       QStringLiteral("Ошибка"), MessageKind::Error);
            return false;
        }
    }
    ui.message(
        QStringLiteral("Создана резервная копия базы.\r\nКопия находится в папке: ") + target,
        QStringLiteral("Информация"), MessageKind::Information);
    return true;
}

}  // namespace velmara
