#include "users/users.h"

#include "common/interaction.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "users/password.h"

namespace velmara {

bool deleteUser(Database& db, UserInteraction& ui, bool reportRun, Row user) {
    if (!ui.question(QStringLiteral("Удаление пользователя повлечет удаление \r\nвсей информации "
                                    "связанной с ним!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    const int code = db.tbUsers().intOr(user, F::Users::Code, 0);
    {
        Database::Operation op(db);
        const std::pair<TableId, int> owned[] = {{TableId::Counts, F::Counts::User},
                                                 {TableId::InList, F::InList::UserPoint},
                                                 {TableId::Rash, F::Rash::UserPoint}};
        for (const auto& [id, field] : owned) {
            Table& t = db.table(id);
            DisplayLinkOff off(t);
            for (Row r : t.rowsWhere(field, code))
                t.remove(r);
        }
        db.tbUsers().remove(user);
        op.commit();
    }
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::Counts);
        if (st) st = db.saveTable(TableId::Users);
        if (!st) throw StoreError(st.message());
        showAccountsOf(db, reportRun, db.tbUsers().currentRow());
    }
    return true;
}

Row addUser(Database& db, QDate today) {
    Database::Operation op(db);
    const Row r = *createRecord(db, TableId::Users, NewRecordContext{today});
    op.commit();
    return *db.tbUsers().findCode(db.tbUsers().intOr(r, F::Users::Code, 0));
}

void renameUser(Database& db, Row user, const QString& name) {
    Database::Operation op(db);
    db.tbUsers().setValue(user, F::Users::Name, name);
    op.commit();
}

bool findUser(Database& db, UserInteraction& ui) {
    auto text =
        ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск пользователя:"), QString());
    if (!text || text->isEmpty()) return false;
    return db.tbUsers().locate(F::Users::Name, *text);
}

void showAccountsOf(Database& db, bool reportRun, std::optional<Row> user) {
    if (reportRun || !user) return;
    const int code = db.tbUsers().intOr(*user, F::Users::Code, 0);
    db.tbCounts().setFilter(QStringLiteral("user=%1").arg(code), true);
}

bool switchStartPassword(UserInteraction& ui, Options& options, bool on) {
    const QString caption = QStringLiteral("Информация");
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
    if (first != second) {
        ui.message(QStringLiteral("Пароли не совпадают!"), caption, MessageKind::Information);
        options.startPassword.clear();
        return false;
    }
    options.startPassword = hashStartPassword(first);
    ui.message(QStringLiteral("Пароль установлен!"), caption, MessageKind::Information);
    return true;
}

}  // namespace velmara
