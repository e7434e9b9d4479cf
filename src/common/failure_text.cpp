// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/failure_text.h"

#include <cerrno>

namespace velmara {

QString osErrorText(int errnum) {
    switch (errnum) {
        // An errno of 0 carries no reason, so the text says the reason is unknown.
        case 0:
            return QStringLiteral("причина неизвестна");
        case ENOSPC:
            return QStringLiteral("на диске нет места");
        case EDQUOT:
            return QStringLiteral("исчерпана дисковая квота");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        // EACCES and EPERM read the same; the other grouped cases below share one text the same
        // way.
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав доступа");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ENOENT:
            return QStringLiteral("файл или папка не найдены");
        case ENOTDIR:
            return QStringLiteral("часть пути не является папкой");
        case EISDIR:
            return QStringLiteral("это папка, а не файл");
        case EEXIST:
            return QStringLiteral("файл уже существует");
        case ENOTEMPTY:
            return QStringLiteral("папка не пуста");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят другой программой");
        case EIO:
            return QStringLiteral("ошибка чтения или записи диска");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок в пути");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("открыто слишком много файлов");
        case ENOMEM:
            return QStringLiteral("не хватает памяти");
        case EXDEV:
            return QStringLiteral("файлы находятся на разных дисках");
        case EINVAL:
            return QStringLiteral("недопустимое имя или действие");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("устройство не найдено");
        case EAGAIN:
            return QStringLiteral("ресурс временно недоступен");
        case EINTR:
            return QStringLiteral("действие прервано");
        default:
            // A code with no words of its own keeps its number: an errno of 200 gives "системная
            // ошибка 200".
            return QStringLiteral("системная ошибка %1").arg(errnum);
    }
}

QString lastOsErrorText() {
    // errno is read at this moment, so this must be called right after the failing call; any call
    // in between may overwrite it.
    return osErrorText(errno);
}

QString fileErrorText(QFileDevice::FileError error, int errnum) {
    // A nonzero errno takes precedence over the kind of the error: ENOSPC with WriteError gives
    // "на диске нет места", not "ошибка записи файла".
    if (errnum != 0) return osErrorText(errnum);
    switch (error) {
        // NoError together with errno 0 leaves no reason to name.
        case QFileDevice::NoError:
            return QStringLiteral("причина неизвестна");
        case QFileDevice::ReadError:
            return QStringLiteral("ошибка чтения файла");
        case QFileDevice::WriteError:
            return QStringLiteral("ошибка записи файла");
        case QFileDevice::ResourceError:
            // ResourceError is worded to cover a full disk as well as other shortages.
            return QStringLiteral("не хватает места на диске или других ресурсов");
        case QFileDevice::OpenError:
            return QStringLiteral("файл не удается открыть");
        case QFileDevice::PermissionsError:
            return QStringLiteral("нет прав доступа");
        case QFileDevice::AbortError:
            return QStringLiteral("действие прервано");
        case QFileDevice::TimeOutError:
            return QStringLiteral("истекло время ожидания");
        case QFileDevice::RemoveError:
        case QFileDevice::RenameError:
        case QFileDevice::PositionError:
        case QFileDevice::ResizeError:
        case QFileDevice::CopyError:
        case QFileDevice::FatalError:
        case QFileDevice::UnspecifiedError:
            // These kinds have no words of their own and leave the switch for the general text; so
            // does any value outside the enum, since there is no default.
            break;
    }
    return QStringLiteral("ошибка файловой системы");
}

}  // namespace velmara
