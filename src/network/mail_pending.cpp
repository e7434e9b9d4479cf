// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_pending.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

#include "common/text_file.h"

namespace velmara {

namespace {

// One mutex for the whole process, created on first use and shared by every PendingMail, so two
// objects on the same path still take turns.
QMutex& fileLock() {
    static QMutex lock;
    return lock;
}

QString readError(const QString& path, const QString& why) {
    return QStringLiteral(
               "Не удалось прочитать список записей из почты, ожидающих добавления (%1): %2")
        .arg(path, why);
}

// A missing file is an empty list, not an error; a file that cannot be opened, is not a JSON
// object, or has any entry failing the checks below makes the whole load nullopt, so no change
// writes over it. A missing "statements" key reads as an empty list.
std::optional<std::vector<PendingStatement>> loadFile(const QString& path, QString* error) {
    std::vector<PendingStatement> out;
    QFile f(path);
    if (!f.exists()) return out;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = readError(path, f.errorString());
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = readError(path, QStringLiteral("файл поврежден"));
        return std::nullopt;
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("statements")).toArray()) {
        const QJsonObject o = v.toObject();
        PendingStatement p;
        // A missing, non-numeric or fractional id reads as -1 and is refused below, as is a
        // non-object entry, which reads as an empty object.
        p.id = o.value(QStringLiteral("id")).toInteger(-1);
        p.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
        const QString kind = o.value(QStringLiteral("kind")).toString();
        // Any kind other than "income" becomes 1 here, but the check below refuses kinds that are
        // neither word.
        p.statement.AType = kind == QStringLiteral("income") ? 2 : 1;
        p.statement.aCat = o.value(QStringLiteral("cat")).toString();
        p.statement.aUnCat = o.value(QStringLiteral("uncat")).toString();
        p.statement.SSum = o.value(QStringLiteral("sum")).toString();
        if (p.id < 0 || !p.date.isValid() ||
            (kind != QStringLiteral("income") && kind != QStringLiteral("expense"))) {
            if (error) *error = readError(path, QStringLiteral("файл поврежден"));
            return std::nullopt;
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Every AType other than 2 is written as "expense", so a reload maps it back to 1; on failure the
// Status carries the path and the reason.
Status writeFile(const QString& path, const std::vector<PendingStatement>& list) {
    QJsonArray items;
    for (const PendingStatement& p : list) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), p.id);
        o.insert(QStringLiteral("date"), p.date.toString(Qt::ISODate));
        o.insert(QStringLiteral("kind"),
                 p.statement.AType == 2 ? QStringLiteral("income") : QStringLiteral("expense"));
        o.insert(QStringLiteral("cat"), p.statement.aCat);
        o.insert(QStringLiteral("uncat"), p.statement.aUnCat);
        o.insert(QStringLiteral("sum"), p.statement.SSum);
        items.push_back(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("statements"), items);
    QString error;
    if (!writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
        return Status::error(
            QStringLiteral("Не удалось записать список записей из почты, ожидающих добавления "
                           "(%1): %2")
                .arg(path, error));
    }
    return Status::ok();
}

}  // namespace

PendingMail::PendingMail(const QString& dataPath) : path_(dataPath + fileName()) {}

std::optional<std::vector<PendingStatement>> PendingMail::load(QString* error) const {
    QMutexLocker lock(&fileLock());
    return loadFile(path_, error);
}

// The list is reread under the lock, so new ids follow what is on disk now: with ids 3 and 7
// stored, two statements get 8 and 9. Ids are unique only among what the file still holds; once 7
// is removed, the next one given is 4.
Status PendingMail::append(const std::vector<std::pair<QDate, MailStatement>>& statements,
                           QChar decSep, std::vector<qint64>* ids) {
    QMutexLocker lock(&fileLock());
    QString error;
    auto list = loadFile(path_, &error);
    if (!list) return Status::error(error);
    qint64 next = 1;
    for (const PendingStatement& p : *list)
        next = std::max(next, p.id + 1);
    for (const auto& [date, statement] : statements) {
        PendingStatement p{next++, date, statement};
        // With decSep ',' a sum "85,50" is stored as "85.50"; with '.' nothing changes.
        p.statement.SSum.replace(decSep, u'.');
        if (ids) ids->push_back(p.id);
        list->push_back(std::move(p));
    }
    return writeFile(path_, *list);
}

Status PendingMail::remove(const std::vector<qint64>& ids) {
    QMutexLocker lock(&fileLock());
    QString error;
    auto list = loadFile(path_, &error);
    if (!list) return Status::error(error);
    const auto before = list->size();
    std::erase_if(*list, [&ids](const PendingStatement& p) {
        return std::find(ids.begin(), ids.end(), p.id) != ids.end();
    });
    // Ids not on the list are ignored; when none matched, the file is neither rewritten nor
    // created.
    if (list->size() == before) return Status::ok();
    if (list->empty()) {
        // Nothing waits any more: no file, rather than an empty one.
        QFile f(path_);
        if (!f.remove()) {
            return Status::error(
                QStringLiteral("Не удалось удалить файл %1: %2").arg(path_, f.errorString()));
        }
        // The folder holding the file is synced after the file is removed.
        syncDirectory(QFileInfo(path_).absolutePath());
        return Status::ok();
    }
    return writeFile(path_, *list);
}

}  // namespace velmara
