#include "accounts/accounts.h"

#include "app/session.h"
#include "ledger/records.h"
#include "store/record_codes.h"

namespace velmara {

void ChangeCountSum(Database& db, int accountCode, Money amount) {
    Table& counts = db.tbCounts();
    auto r = counts.findCode(accountCode);
    if (!r) return;
    const Money now = counts.moneyValue(*r, F::Counts::Sum).value_or(Money());
    const auto next = Money::checkedAdd(now, amount);
    if (!next) {
        throw MoneyRangeError(
            QStringLiteral("Остаток счета \"%1\" вышел бы за пределы допустимого диапазона "
                           "(по модулю не более %2). Операция не выполнена.")
                .arg(counts.text(*r, F::Counts::Name), moneyBoundText()));
    }
    counts.setValue(*r, F::Counts::Sum, *next);
}

std::optional<Row> addAccount(Session& s) {
    Database::Operation op(s.db);
    auto r = createRecord(s.db, TableId::Counts, NewRecordContext{s.today()});
    op.commit();
    if (!r) return std::nullopt;
    Table& counts = s.db.tbCounts();
    return counts.currentRow();
}

bool deleteAccount(Session& s, Row account) {
    if (!s.ui.question(QStringLiteral("Удаление данного счета повлечет удаление \r\nвсей "
                                      "информации связанной с этим счетом!\r\nПродолжить?"),
                       QStringLiteral("Предупреждение"))) {
        return false;
    }
    Database& db = s.db;
    Table& counts = db.tbCounts();
    const int code = counts.intOr(account, F::Counts::Code, 0);
    Database::Operation op(db);
    // The account goes before its records: their delete rules then move no
    // balance, so a balance at the edge of the range of money cannot stop
    // the deletion of the account it belongs to.
    counts.remove(*counts.findCode(code));
    db.setAccountInactiveMark(code, std::nullopt);
    for (Row r : db.tbInList().rowsWhere(F::InList::CountPoint, code))
        deleteIncomeRecord(s, r);
    for (Row r : db.tbRash().rowsWhere(F::Rash::CountPoint, code))
        deleteExpenseRecord(s, r);
    if (auto user = db.tbUsers().currentRow()) {
        counts.setFilter(
            QStringLiteral("user=%1").arg(db.tbUsers().intOr(*user, F::Users::Code, 0)), true);
    }
    op.commit();
    return true;
}

void setDefaultAccount(Session& s, Row account, bool isDefault) {
    Table& counts = s.db.tbCounts();
    Database::Operation op(s.db);
    counts.setValue(account, F::Counts::Main, isDefault);
    if (isDefault && !s.ReportRunFlag) {
        const int user = counts.intOr(account, F::Counts::User, 0);
        for (Row r : counts.rowsWhere(F::Counts::User, user)) {
            if (r != account && counts.boolean(r, F::Counts::Main)) {
                counts.setValue(r, F::Counts::Main, false);
            }
        }
        counts.setCurrentRow(account);
    }
    op.commit();
}

void setAccountInactive(Session& s, Row account, bool inactive) {
    Database& db = s.db;
    const int code = db.tbCounts().intOr(account, F::Counts::Code, 0);
    db.setAccountInactiveMark(code, inactive ? 1 : 0);
    db.PrepareNACount();
    Status st = db.saveNACountList();
    if (!st) throw StoreError(st.message());
}

namespace {

bool setText(Session& s, Row account, int field, const QString& text) {
    Table& counts = s.db.tbCounts();
    try {
        Database::Operation op(s.db);
        counts.setValue(account, field, text.trimmed());
        op.commit();
    } catch (const FieldError& e) {
        s.ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

bool setMoney(Session& s, Row account, int field, const QString& typed) {
    const QString t = typed.trimmed();
    std::optional<Money> m;
    if (!t.isEmpty()) {
        const ParsedSum parsed = parseTypedSum(t, s.formats.decSep());
        if (!parsed) {
            s.ui.message(parsed.error, QStringLiteral("Ошибка"), MessageKind::Error);
            return false;
        }
        m = parsed.money;
    }
    Database::Operation op(s.db);
    s.db.tbCounts().setValue(account, field, m ? Value(*m) : Value());
    op.commit();
    return true;
}

}  // namespace

bool setAccountName(Session& s, Row account, const QString& name) {
    return setText(s, account, F::Counts::Name, name);
}

bool setAccountUnit(Session& s, Row account, const QString& unit) {
    return setText(s, account, F::Counts::Long, unit);
}

bool setAccountBalance(Session& s, Row account, const QString& typed) {
    return setMoney(s, account, F::Counts::Sum, typed);
}

bool setAccountRate(Session& s, Row account, const QString& typed) {
    return setMoney(s, account, F::Counts::Kurs, typed);
}

void sortAccounts(Session& s, const QString& order) {
    s.db.tbCounts().setSortName(order);
}

bool findAccount(Session& s) {
    auto text = s.ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск наименования счета:"),
                            QString());
    if (!text || text->isEmpty()) return false;
    return s.db.tbCounts().locate(F::Counts::Name, *text);
}

void refreshAccounts(Session& s) {
    Status st = s.db.saveTable(TableId::Counts);
    if (!st) throw StoreError(st.message());
    s.db.tbCounts().first();
    s.db.tbCounts().last();
}

Money convertedTotal(Session& s) {
    Table& counts = s.db.tbCounts();
    Money total;
    for (Row r : counts.viewRows()) {
        auto sum = counts.moneyValue(r, F::Counts::Sum);
        if (!sum) continue;
        const Money rate = counts.moneyValue(r, F::Counts::Kurs).value_or(Money::fromUnits(1));
        total += Money::convert(*sum, rate);
    }
    return total;
}

QString entryAccountFilter(const QStringList& naCountList, int user) {
    QString f = QStringLiteral("user=%1").arg(user);
    for (const int32_t code : inactiveAccountCodes(naCountList)) {
        f += QStringLiteral(" and Code<>%1").arg(code);
    }
    return f;
}

}  // namespace velmara
