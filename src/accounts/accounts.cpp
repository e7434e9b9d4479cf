// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/accounts.h"

#include "accounts/inactive_accounts.h"

#include "store/cascade.h"

#include "common/formats.h"
#include "common/interaction.h"
#include "ledger/records.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/text_fold.h"

namespace velmara {

// No Code is given here; addAccount reads it back from the row once created.
FieldValues newAccountValues(int userCode) {
    return {{F::Counts::User, userCode},
            {F::Counts::Kurs, Money::fromUnits(1)},
            {F::Counts::Sum, Money()},
            {F::Counts::Main, false}};
}

int addAccount(Database& db, int userCode) {
    Database::Operation op(db);
    op.describe(QStringLiteral("новый счет"));
    const Row r = createRecord(op, TableId::Counts, newAccountValues(userCode));
    // 0 comes back only when the created row holds no Code.
    const int code = db.tbCounts().intOr(r, F::Counts::Code, 0);
    op.commit();
    return code;
}

bool deleteAccount(Database& db, InactiveAccounts& marks, UserInteraction& ui, int accountCode) {
    Table& counts = db.tbCounts();
    // A Code with no account returns false before any question is asked.
    if (!counts.findCode(accountCode)) return false;
    if (!ui.question(QStringLiteral("Удаление данного счета повлечет удаление \r\nвсей "
                                    "информации связанной с этим счетом!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    // The operation is opened only after the Yes answer, so a No leaves nothing pending.
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление счета «%1» с его расходами и доходами")
                    .arg(counts.text(*counts.findCode(accountCode), F::Counts::Name)));
    // The account goes before its records: their delete rules then move no
    // balance, so a balance at the edge of the range of money cannot stop
    // the deletion of the account it belongs to.
    counts.remove(op, *counts.findCode(accountCode));
    // Each income (InList) and expense (Rash) of the account goes through its own delete rule;
    // deleteOwner is false because the account row was already removed just above.
    deleteWithOwned(op, TableId::Counts, accountCode,
                    {{TableId::InList, OwnedRecords::Action::Rule, deleteIncomeRecord},
                     {TableId::Rash, OwnedRecords::Action::Rule, deleteExpenseRecord}},
                    /*deleteOwner=*/false);
    op.commit();
    // The mark is dropped only once the commit line has been reached.
    marks.setMark(accountCode, std::nullopt);
    return true;
}

void setDefaultAccount(Database& db, int accountCode, bool isDefault) {
    Table& counts = db.tbCounts();
    const auto account = counts.findCode(accountCode);
    if (!account) return;
    Database::Operation op(db);
    op.describe((isDefault ? QStringLiteral("счет по умолчанию «%1»")
                           : QStringLiteral("счет «%1» больше не по умолчанию"))
                    .arg(counts.text(*account, F::Counts::Name)));
    // Main is written first and then cleared on the user's other accounts. For example, for user 3
    // with A (Main) and B, choosing B sets B and then clears A. Clearing Main touches no other
    // row.
    counts.setValue(op, *account, F::Counts::Main, isDefault);
    if (isDefault) {
        // The user comes from the account itself; 0 is used when its User is empty.
        const int user = counts.intOr(*account, F::Counts::User, 0);
        for (Row r : counts.rowsWhere(F::Counts::User, user)) {
            if (r != *account && counts.boolean(r, F::Counts::Main)) {
                counts.setValue(op, r, F::Counts::Main, false);
            }
        }
    }
    op.commit();
}

void setAccountInactive(Database& db, InactiveAccounts& marks, Row account, bool inactive) {
    const int code = db.tbCounts().intOr(account, F::Counts::Code, 0);
    // An active account keeps a mark of 0 rather than losing it. The whole list is then rebuilt
    // from every account and written, and a failed write is thrown as StoreError.
    marks.setMark(code, inactive ? 1 : 0);
    marks.PrepareNACount();
    Status st = marks.save();
    if (!st) throw StoreError(st.message());
}

namespace {

// A FieldError thrown while setting the value skips the commit. Its message is shown and false is
// returned.
bool setText(Database& db, UserInteraction& ui, Row account, int field, const QString& text) {
    Table& counts = db.tbCounts();
    try {
        Database::Operation op(db);
        op.describe(
            QStringLiteral("изменение счета «%1»").arg(counts.text(account, F::Counts::Name)));
        // Surrounding spaces are cut before storing, so " Кошелек " is stored as "Кошелек".
        counts.setValue(op, account, field, text.trimmed());
        op.commit();
    } catch (const FieldError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

bool setMoney(Database& db, UserInteraction& ui, const Formats& formats, Row account, int field,
              const QString& typed) {
    // A blank text is not refused: it stores an empty value. For example, "  " leaves m empty, and
    // the field is cleared.
    const QString t = typed.trimmed();
    std::optional<Money> m;
    if (!t.isEmpty()) {
        const ParsedSum parsed = parseTypedSum(t, formats.decSep());
        // An unreadable number is reported before any operation is opened, so nothing changes.
        if (!parsed) {
            ui.message(parsed.error, QStringLiteral("Ошибка"), MessageKind::Error);
            return false;
        }
        m = parsed.money;
    }
    Database::Operation op(db);
    // Sum is described as the balance and Kurs as a plain change; the parsed money goes with the
    // description either way.
    op.describe(
        field == F::Counts::Sum
            ? QStringLiteral("остаток счета «%1»").arg(db.tbCounts().text(account, F::Counts::Name))
            : QStringLiteral("изменение счета «%1»")
                  .arg(db.tbCounts().text(account, F::Counts::Name)),
        m);
    db.tbCounts().setValue(op, account, field, m ? Value(*m) : Value());
    op.commit();
    return true;
}

}  // namespace

bool setAccountName(Database& db, UserInteraction& ui, Row account, const QString& name) {
    return setText(db, ui, account, F::Counts::Name, name);
}

bool setAccountUnit(Database& db, UserInteraction& ui, Row account, const QString& unit) {
    return setText(db, ui, account, F::Counts::Long, unit);
}

bool setAccountBalance(Database& db, UserInteraction& ui, const Formats& formats, Row account,
                       const QString& typed) {
    return setMoney(db, ui, formats, account, F::Counts::Sum, typed);
}

bool setAccountRate(Database& db, UserInteraction& ui, const Formats& formats, Row account,
                    const QString& typed) {
    return setMoney(db, ui, formats, account, F::Counts::Kurs, typed);
}

std::optional<int32_t> findAccount(const Table& counts, UserInteraction& ui,
                                   const std::vector<Row>& shown) {
    auto text =
        ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск наименования счета:"), QString());
    // A cancelled prompt and an empty answer both give nullopt.
    if (!text || text->isEmpty()) return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    // The answer is folded once and compared against the raw name bytes of each row; the first row
    // in `shown` order wins. For example, "кош" finds "Кошелек".
    const std::string needle = foldUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (Row r : shown) {
        auto [p, len] = counts.textBytes(r, F::Counts::Name);
        // The matching row's Code is returned as read, so it is nullopt when that row holds no
        // Code.
        if (foldedStartsWith(p, len, needle)) return counts.intValue(r, F::Counts::Code);
    }
    return std::nullopt;
}

void refreshAccounts(Database& db) {
    // A failed save is turned into a StoreError.
    Status st = db.saveTable(TableId::Counts);
    if (!st) throw StoreError(st.message());
}

}  // namespace velmara
