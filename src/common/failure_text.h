// SPDX-License-Identifier: GPL-3.0-or-later
// The reasons of failures in the person's language.
//
// The operating system and the libraries below the program name a failure
// in English ("No such file or directory", "database or disk is full",
// "Unknown error"). Every message the person sees is Russian, so the reason
// is given through these words instead; each part that meets a failure of
// the system (the files, the store, the network) says it the same way.
#pragma once

#include <QFileDevice>
#include <QString>

namespace velmara {

// The reason an operating-system call failed, from its errno: "на диске нет
// места", "нет прав доступа", "файл или папка не найдены"... An errno that
// has no words of its own gives "системная ошибка N".
QString osErrorText(int errnum);

// The same for the errno the last failing call left.
QString lastOsErrorText();

// The reason a QFile or QSaveFile failed: from the errno its failing call
// left when there is one (not 0), else from the kind of its error.
QString fileErrorText(QFileDevice::FileError error, int errnum);

}  // namespace velmara
