#include "users/users.h"

#include "app/session.h"
#include "store/record_codes.h"
#include "users/password.h"

namespace velmara {

bool deleteUser(Session& s, Row user) {
    Database& db = s.db;
    if (!s.ui.question(QStringLiteral("Удаление пользователя повлечет удаление \r\nвсей информации "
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
            Table& t = s.db.table(id);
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
        showAccountsOf(s, db.tbUsers().currentRow());
    }
    return true;
}

Row addUser(Session& s) {
    Database::Operation op(s.db);
    const Row r = *createRecord(s.db, TableId::Users, NewRecordContext{s.today()});
    op.commit();
    return *s.db.tbUsers().findCode(s.db.tbUsers().intOr(r, F::Users::Code, 0));
}

void renameUser(Session& s, Row user, const QString& name) {
    Database::Operation op(s.db);
    s.db.tbUsers().setValue(user, F::Users::Name, name);
    op.commit();
}

bool findUser(Session& s) {
    auto text =
        s.ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск пользователя:"), QString());
    if (!text || text->isEmpty()) return false;
    return s.db.tbUsers().locate(F::Users::Name, *text);
}

void showAccountsOf(Session& s, std::optional<Row> user) {
    if (s.ReportRunFlag || !user) return;
    const int code = s.db.tbUsers().intOr(*user, F::Users::Code, 0);
    s.db.tbCounts().setFilter(QStringLiteral("user=%1").arg(code), true);
}

bool switchStartPassword(Session& s, bool on) {
    const QString caption = QStringLiteral("Информация");
    auto removed = [&] {
        s.options.startPassword.clear();
        s.ui.message(QStringLiteral("Пароль удален!"), caption, MessageKind::Information);
        return false;
    };
    if (!on) return removed();
    const QString first = s.ui.password(QStringLiteral("Введите новый пароль:"));
    if (first.isEmpty()) return removed();
    const QString second = s.ui.password(QStringLiteral("Повторите пароль:"));
    if (second.isEmpty()) return removed();
    if (first != second) {
        s.ui.message(QStringLiteral("Пароли не совпадают!"), caption, MessageKind::Information);
        s.options.startPassword.clear();
        return false;
    }
    s.options.startPassword = hashStartPassword(first);
    s.ui.message(QStringLiteral("Пароль установлен!"), caption, MessageKind::Information);
    return true;
}

}  // namespace velmara
