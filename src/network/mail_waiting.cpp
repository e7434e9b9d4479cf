// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_waiting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

#include "common/text_file.h"
#include "store/database.h"

namespace velmara {

namespace F_ = F::MailIn;

namespace {

// The message names the table's file from its schema, and why reading stopped.
QString damaged(const QString& why) {
    return QStringLiteral(
               "Список записей, полученных по почте (файл \"%1\"), поврежден: %2. "
               "Файл оставлен как есть; почта не будет получена, пока он не "
               "исправлен или не восстановлен из резервной копии.")
        .arg(schemaOf(TableId::MailIn).fileName, why);
}

// The key that makes a stored statement unique.
QString statementKey(const QString& msgId, int part) {
    // For example message "uidl:box abc" with part 2 gives "uidl:box abc#2"; checkMailList and
    // storeReceivedStatements both rely on this key being unique.
    return msgId + u'#' + QString::number(part);
}

}  // namespace

// The "uidl:" prefix and the box keep ids of different boxes, and of the Message-ID or digest
// forms, apart.
QString mailUidlId(const QString& box, const QByteArray& uidl) {
    if (uidl.isEmpty()) return QString();
    return QStringLiteral("uidl:") + box + u' ' + QString::fromLatin1(uidl);
}

// A UIDL wins over the Message-ID, which wins over a SHA-256 hex digest of the raw bytes; each
// form has its own prefix, so they cannot coincide.
QString mailMessageId(const QString& box, const QByteArray& uidl, const QString& messageId,
                      const QByteArray& raw) {
    if (!uidl.isEmpty()) return mailUidlId(box, uidl);
    if (!messageId.isEmpty()) return QStringLiteral("mid:") + box + u' ' + messageId;
    return QStringLiteral("sha256:") + box + u' ' +
           QString::fromLatin1(QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex());
}

// The first row that breaks a rule stops the walk: Code at least 1, a MsgId, Part at least 1, a
// valid Date, Kind 1 or 2, State one of the MailState values, and no second row with the same
// message and part, reported as field MsgId.
Status checkMailList(const Database& db) {
    const Table& t = db.table(TableId::MailIn);
    QSet<QString> keys;
    for (Row r : t.allRows()) {
        // Missing numbers read as 0 (State as -1), which fails their rule, so an empty field is
        // reported too.
        const int code = t.intOr(r, F_::Code, 0);
        auto bad = [&](const char* field) {
            return Status::error(
                damaged(QStringLiteral("запись %1, поле %2").arg(code).arg(QLatin1String(field))));
        };
        if (code < 1) return bad("Code");
        if (t.text(r, F_::MsgId).isEmpty()) return bad("MsgId");
        if (t.intOr(r, F_::Part, 0) < 1) return bad("Part");
        if (!t.date(r, F_::Date).isValid()) return bad("Date");
        const int kind = t.intOr(r, F_::Kind, 0);
        if (kind != 1 && kind != 2) return bad("Kind");
        const int state = t.intOr(r, F_::State, -1);
        if (state < 0 || state > 2) return bad("State");
        const QString key = statementKey(t.text(r, F_::MsgId), t.intOr(r, F_::Part, 0));
        if (keys.contains(key)) return bad("MsgId");
        keys.insert(key);
    }
    return Status::ok();
}

// Taken from every row whatever its state; rows of one message collapse into one id.
QSet<QString> knownMailMessages(const Database& db) {
    const Table& t = db.table(TableId::MailIn);
    QSet<QString> ids;
    for (Row r : t.allRows())
        ids.insert(t.text(r, F_::MsgId));
    return ids;
}

// Keys of all stored rows are gathered first and each new key is added as it is stored, so
// duplicates within the input are dropped as well as those already in the table.
int storeReceivedStatements(Database& db, const std::vector<ReceivedStatement>& statements) {
    Table& t = db.table(TableId::MailIn);
    QSet<QString> stored;
    for (Row r : t.allRows())
        stored.insert(statementKey(t.text(r, F_::MsgId), t.intOr(r, F_::Part, 0)));
    Database::Operation op(db);
    // Letters waiting to be booked are no change of the person's data yet;
    // booking one is.
    op.keepOutOfHistory();
    int added = 0;
    // Codes follow one another from the next free one; finding that once
    // keeps a long list linear.
    int32_t code = 0;
    for (const ReceivedStatement& s : statements) {
        const QString key = statementKey(s.msgId, s.part);
        if (stored.contains(key)) continue;
        stored.insert(key);
        if (code == 0) {
            code = db.nextCode(TableId::MailIn);
        } else if (code == std::numeric_limits<int32_t>::max()) {
            throw StoreError(QStringLiteral("Достигнут предел кодов записей таблицы \"%1\": "
                                            "записи из почты не сохранены.")
                                 .arg(t.schema().fileName));
        } else {
            ++code;
        }
        t.insert(op, {{F_::Code, code},
                      {F_::MsgId, s.msgId},
                      {F_::Part, s.part},
                      {F_::Date, s.date},
                      {F_::Kind, s.statement.AType == 2 ? 2 : 1},
                      {F_::Cat, s.statement.aCat},
                      {F_::UnCat, s.statement.aUnCat},
                      {F_::Summ, s.statement.SSum},
                      {F_::State, static_cast<int>(MailState::Waiting)}});
        ++added;
    }
    // Committed even when nothing was added.
    op.commit();
    return added;
}

// Only rows in state Waiting, sorted by Code, which storeReceivedStatements hands out in storing
// order; a missing Kind reads as 1.
std::vector<WaitingStatement> waitingStatements(const Database& db) {
    const Table& t = db.table(TableId::MailIn);
    std::vector<WaitingStatement> out;
    for (Row r : t.allRows()) {
        if (t.intOr(r, F_::State, -1) != static_cast<int>(MailState::Waiting)) continue;
        WaitingStatement w;
        w.code = t.intOr(r, F_::Code, 0);
        w.date = t.date(r, F_::Date);
        w.statement.AType = t.intOr(r, F_::Kind, 1);
        w.statement.aCat = t.text(r, F_::Cat);
        w.statement.aUnCat = t.text(r, F_::UnCat);
        w.statement.SSum = t.text(r, F_::Summ);
        out.push_back(std::move(w));
    }
    std::sort(out.begin(), out.end(),
              [](const WaitingStatement& a, const WaitingStatement& b) { return a.code < b.code; });
    return out;
}

void markStatementBooked(Operation& op, int32_t code) {
    Table& t = op.db().table(TableId::MailIn);
    // An unknown code changes nothing; the caller's operation commits the mark together with its
    // record.
    if (auto r = t.findCode(code)) {
        t.setValue(op, *r, F_::State, static_cast<int>(MailState::Booked));
    }
}

void cancelStatement(Database& db, int32_t code) {
    Table& t = db.table(TableId::MailIn);
    auto r = t.findCode(code);
    // Nothing is opened for an unknown code. Unlike storing, this operation is not kept out of
    // history, and its description shows the statement's sum and category.
    if (!r) return;
    Database::Operation op(db);
    op.describe(QStringLiteral("отказ от записи из письма: %1 «%2»")
                    .arg(t.text(*r, F_::Summ), t.text(*r, F_::Cat)));
    t.setValue(op, *r, F_::State, static_cast<int>(MailState::Cancelled));
    op.commit();
}

QString legacyPendingFileName() {
    // The same name PendingMail::fileName gives.
    return QStringLiteral("mail_pending.json");
}

Status takeOverLegacyPendingFile(Database& db) {
    const QString path = db.dataPath() + legacyPendingFileName();
    const QFileInfo info(path);
    // A dangling symlink does not exist for QFileInfo, so isSymLink keeps it from passing as no
    // file; it is then refused as not a regular file.
    if (!info.exists() && !info.isSymLink()) return Status::ok();
    auto refuse = [&](const QString& why) {
        return Status::error(
            QStringLiteral("Не удалось прочитать список записей из почты, ожидающих добавления "
                           "(%1): %2. Файл оставлен как есть.")
                .arg(path, why));
    };
    if (!info.isFile()) return refuse(QStringLiteral("это не обычный файл"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("нет доступа к файлу"));
    // The earlier version wrote a few kilobytes at most per statement.
    constexpr qint64 kLimit = 256 << 20;
    if (f.size() > kLimit) return refuse(QStringLiteral("файл слишком велик"));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    f.close();
    const QString broken = QStringLiteral("файл поврежден");
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) return refuse(broken);
    const QJsonObject root = doc.object();
    // Only the exact shape that version wrote passes: one key, "statements", holding an array of
    // objects with all six keys; any other entry refuses the whole file and nothing is stored.
    if (root.size() != 1 || !root.value(QStringLiteral("statements")).isArray()) {
        return refuse(broken);
    }
    std::vector<ReceivedStatement> statements;
    QSet<qint64> ids;
    for (const QJsonValue& v : root.value(QStringLiteral("statements")).toArray()) {
        if (!v.isObject()) return refuse(broken);
        const QJsonObject o = v.toObject();
        for (const char* key : {"id", "date", "kind", "cat", "uncat", "sum"}) {
            if (!o.contains(QLatin1String(key))) return refuse(broken);
        }
        const QJsonValue idValue = o.value(QStringLiteral("id"));
        const qint64 id = idValue.toInteger(-1);
        const QString kind = o.value(QStringLiteral("kind")).toString();
        ReceivedStatement s;
        s.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
        // The id must be a JSON number with an integer value of 0 or more, given once; a fraction
        // such as 1.5 reads as -1. The date must be ISO, and cat, uncat and sum strings.
        if (!idValue.isDouble() || id < 0 || ids.contains(id) || !s.date.isValid() ||
            (kind != QLatin1String("income") && kind != QLatin1String("expense")) ||
            !o.value(QStringLiteral("cat")).isString() ||
            !o.value(QStringLiteral("uncat")).isString() ||
            !o.value(QStringLiteral("sum")).isString()) {
            return refuse(broken);
        }
        ids.insert(id);
        // Id 7 becomes message "pending:7" part 1, key "pending:7#1", so a rerun after a crash
        // before the removal finds its keys stored and adds nothing again.
        s.msgId = QStringLiteral("pending:") + QString::number(id);
        s.part = 1;
        s.statement.AType = kind == QLatin1String("income") ? 2 : 1;
        s.statement.aCat = o.value(QStringLiteral("cat")).toString();
        s.statement.aUnCat = o.value(QStringLiteral("uncat")).toString();
        // The sum is taken as the file holds it; PendingMail wrote it with '.' as the decimal
        // mark.
        s.statement.SSum = o.value(QStringLiteral("sum")).toString();
        statements.push_back(std::move(s));
    }
    // Stored first, removed after: a crash in between stores nothing twice,
    // since each statement keeps its id.
    try {
        storeReceivedStatements(db, statements);
    } catch (const Error& e) {
        return Status::error(e.message());
    }
    // When the removal fails the statements stay stored; the next run reads the file again and
    // skips them by their keys.
    if (!QFile::remove(path)) {
        return Status::error(
            QStringLiteral("Не удалось удалить файл \"%1\" (его записи уже перенесены).")
                .arg(path));
    }
    // The data folder is synced after the file is removed.
    syncDirectory(db.dataPath());
    return Status::ok();
}

}  // namespace velmara
