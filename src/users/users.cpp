// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/users.h"

#include "store/cascade.h"

#include "common/interaction.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/text_fold.h"
#include "users/password.h"

namespace velmara {

bool deleteUser(Database& db, UserInteraction& ui, int userCode) {
    // An unknown code returns false before any question is asked.
    if (!db.tbUsers().findCode(userCode)) return false;
    if (!ui.question(QStringLiteral("Удаление пользователя повлечет удаление \r\nвсей информации "
                                    "связанной с ним!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    const int code = userCode;
    {
        Database::Operation op(db);
        // The description names the user by reading the row again. The code was found a moment
        // earlier, so this dereference has a row to read.
        op.describe(QStringLiteral("удаление пользователя «%1» с его счетами")
                        .arg(db.tbUsers().text(*db.tbUsers().findCode(code), F::Users::Name)));
        // No balance moves: the accounts go with their records. The user's
        // credits, debts and reminders stay.
        deleteWithOwned(op, TableId::Users, code,
                        {{TableId::Counts}, {TableId::InList}, {TableId::Rash}});
        // The user's Counts, InList and Rash rows and the user itself all go in this one
        // operation. It is committed here, before any file is written.
        op.commit();
    }
    // After a load error nothing is written. Otherwise Counts is saved and then Users, a failure
    // of the first skips the second, and any failure throws StoreError.
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::Counts);
        if (st) st = db.saveTable(TableId::Users);
        if (!st) throw StoreError(st.message());
    }
    return true;
}

FieldValues newUserValues() {
    // Every other field stays empty; createRecord supplies the Code.
    return {{F::Users::IsAdmin, false}};
}

int addUser(Database& db) {
    Database::Operation op(db);
    op.describe(QStringLiteral("новый пользователь"));
    const Row r = createRecord(op, TableId::Users, newUserValues());
    // The new code is read from the created row before the operation commits.
    const int code = db.tbUsers().intOr(r, F::Users::Code, 0);
    op.commit();
    return code;
}

void renameUser(Database& db, Row user, const QString& name) {
    Database::Operation op(db);
    // The old name is read before setValue, so the description can name both the old and the new
    // name.
    op.describe(QStringLiteral("пользователь «%1» переименован в «%2»")
                    .arg(db.tbUsers().text(user, F::Users::Name), name));
    db.tbUsers().setValue(op, user, F::Users::Name, name);
    op.commit();
}

std::optional<int32_t> findUser(const Table& users, UserInteraction& ui,
                                const std::vector<Row>& shown) {
    auto text =
        ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск пользователя:"), QString());
    // A cancelled prompt (nullopt) and an empty answer both return nullopt without searching.
    if (!text || text->isEmpty()) return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    // The answer is folded once. Each name's raw bytes are then matched against it by
    // foldedStartsWith, so "КАР" finds "Карта".
    const std::string needle = foldUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (Row r : shown) {
        auto [p, len] = users.textBytes(r, F::Users::Name);
        // The first match in the order of `shown` wins, even if later rows also match.
        if (foldedStartsWith(p, len, needle)) return users.intValue(r, F::Users::Code);
    }
    return std::nullopt;
}

bool switchStartPassword(UserInteraction& ui, Options& options, bool on) {
    const QString caption = QStringLiteral("Информация");
    // Switching off and an empty first or second entry all end here. Each of them clears the
    // option, tells the person "Пароль удален!" and leaves the box unchecked.
    auto removed = [&] {
        options.startPassword.clear();
        ui.message(QStringLiteral("Пароль удален!"), caption, MessageKind::Information);
        return false;
    };
    if (!on) return removed();
    const QString first = ui.password(QStringLiteral("Введите новый пароль:"));
    if (first.isEmpty()) return removed();
    const QString second = ui.password(QStringLiteral("Повторите пароль:"));
    if (second.isEmpty()) return removed();
    // A mismatch clears the password too, but shows its own message instead of the removal notice.
    if (first != second) {
        ui.message(QStringLiteral("Пароли не совпадают!"), caption, MessageKind::Information);
        options.startPassword.clear();
        return false;
    }
    // Only the hash of the agreed text is kept in the options, never the text itself.
    options.startPassword = hashStartPassword(first);
    ui.message(QStringLiteral("Пароль установлен!"), caption, MessageKind::Information);
    return true;
}

}  // namespace velmara
