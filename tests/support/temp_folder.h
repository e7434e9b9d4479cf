// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/qt_print.h"

namespace velmara::test {

class TempFolder {
  public:
    TempFolder();
    // The folder, ending in '/'.
    QString path() const { return path_; }
    QString file(const QString& name) const { return path_ + name; }

  private:
    QTemporaryDir dir_;
    QString path_;
};

// The bytes of every file in `folder` (recursively), by relative path: for
// checking that a folder stayed byte-for-byte the same.
QMap<QString, QByteArray> snapshotFolder(const QString& folder);

// Writes `bytes` to `path`.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace velmara::test
