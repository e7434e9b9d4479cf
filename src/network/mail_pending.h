// SPDX-License-Identifier: GPL-3.0-or-later
// Statements fetched from the mail box and not yet confirmed or cancelled
// by the person: the file "mail_pending.json" in the data folder.
//
// The fetch deletes the messages from the server, so before it does, their
// statements are written here; each leaves the list only once its entry
// dialog was confirmed (and the record committed) or cancelled. A crash or
// a kill in between therefore loses nothing: the next start offers what is
// still listed.
//
// Every change rereads the file, changes it and writes it whole through a
// temporary file and a rename, under one lock of the process, so that the
// fetch (on its own thread) and the dialogs (on the window's) never write
// over each other's changes. A damaged file is never written over: every
// change fails until the person has looked at it.
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

#include "common/status.h"
#include "network/mail_statements.h"

namespace velmara {

// One waiting statement with the date of its message. Its sum is kept with
// "." as the decimal mark, whatever the person's number format.
struct PendingStatement {
    qint64 id = 0;  // unique within the file, in the order of fetching
    QDate date;
    MailStatement statement;
};

class PendingMail {
  public:
    // `dataPath`: the data folder, ending in '/'.
    explicit PendingMail(const QString& dataPath);

    static QString fileName() { return QStringLiteral("mail_pending.json"); }
    QString path() const { return path_; }

    // The waiting statements in order; an empty list when there is no file.
    // nullopt, with `error` filled, when the file cannot be read or is
    // damaged.
    std::optional<std::vector<PendingStatement>> load(QString* error = nullptr) const;

    // Adds statements at the end (`decSep` is the mark their sums carry);
    // `ids` receives the ids they were given.
    Status append(const std::vector<std::pair<QDate, MailStatement>>& statements, QChar decSep,
                  std::vector<qint64>* ids = nullptr);
    // Takes the statements `ids` off the list.
    Status remove(const std::vector<qint64>& ids);
    // Takes the statement `id` off the list (nothing when it is not there).
    Status remove(qint64 id) { return remove(std::vector<qint64>{id}); }

  private:
    QString path_;
};

}  // namespace velmara
