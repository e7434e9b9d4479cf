// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/repayments.h"

#include "accounts/account_choice_request.h"
#include "common/dates.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "credits/credit_requests.h"
#include "credits/credits.h"
#include "ledger/balances.h"
#include "ledger/entry_requests.h"
#include "ledger/records.h"
#include "store/cascade.h"
#include "store/database.h"
#include "store/history.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// What a repayment does to its credit or debt.
struct CreditChange {
    // The months left after the repayment; only a credit's values are written back.
    int months = 0;
    // The next payment date, stored in a credit's DateStart.
    QDate next;
    // What a debt still owes after the repayment, stored in DolgSum.
    Money owed;
    // Set when this repayment ends the credit or debt, which then gets Disabled=true.
    bool repaid = false;
};

}  // namespace

QString repaymentExpenseQuestion() {
    // Lines end only with their sentences: the message box wraps the rest to
    // its own width, and a break inside a sentence would leave a word alone
    // on a line.
    return QStringLiteral(
        "Сумма погашения кредита/долга должна быть добавлена в список расходов!\r\n"
        "Это необходимо для правильного построения отчетов.\r\n"
        "Если в списке расходов нет подходящей категории, то добавьте ее "
        "в разделе \"справочники\", а затем в списке расходов внесите новую запись.\r\n"
        "Добавить в список расходов?");
}

std::optional<int32_t> addRepayment(Database& db, UserInteraction& ui, const Formats& formats,
                                    QDate today, std::optional<int32_t> creditCode) {
    using namespace F::Credit;
    if (!creditCode) return std::nullopt;
    const int32_t code = *creditCode;
    Table& credits = db.tbCredit();
    const auto found = credits.findCode(code);
    if (!found) return std::nullopt;
    const Row r = *found;
    if (credits.boolean(r, Disabled)) {
        ui.message(QStringLiteral("Этот кредит/долг уже погашен!"),
                   QStringLiteral("Предупреждение"), MessageKind::Warning);
        return std::nullopt;
    }

    // The proposal: a credit's first instalment (its only repayment so far,
    // when it has one), the whole remaining debt, or the monthly payment.
    const bool isCredit = credits.boolean(r, IsCredit);
    // `count` includes the repayment being added, so it is 1 while the record has no repayments
    // yet.
    const size_t count = ownedBy(db, TableId::Credit, code, TableId::CrList).size() + 1;
    const Money sumStart = credits.money(r, SumStart);
    // For example, a credit with SumStart 5000 and no repayments proposes 5000 as its first
    // instalment. Once it has a repayment, MonthSum is proposed. A debt always proposes its whole
    // DolgSum.
    const bool first = isCredit && count < 2 && sumStart > Money();
    RepaymentRequest req;
    req.PayIsCredit = isCredit;
    req.PayName = credits.text(r, Name);
    req.PayDolgSum = credits.money(r, DolgSum);
    req.PayFirst = first;
    req.PayDate = today;
    req.PaySum = first ? sumStart : isCredit ? credits.money(r, MonthSum) : req.PayDolgSum;
    const auto pay = ui.run(req);
    // Cancelling the repayment dialog records nothing.
    if (!pay) return std::nullopt;

    const int owner = credits.intOr(r, UserPoint, 0);
    CreditChange change;
    change.months = credits.intOr(r, MonthCount, 0);
    // DateStart holds the next payment date, and the move below starts from it.
    change.next = credits.date(r, DateStart);
    std::optional<AccountChoiceResult> account;
    std::optional<ExpenseEntryResult> expense;
    try {
        if (isCredit) {
            // A first instalment changes neither the months nor the date; a
            // regular one moves the date on from its old value, not from the
            // day paid.
            if (!first) --change.months;
            // For example, MonthCount 3 with DateStart 15.01 becomes 2 with AddMonth(15.01).
            // MonthCount 1 becomes 0 and marks the credit repaid, keeping the date. A first
            // instalment with MonthCount 0 also marks it repaid.
            if (change.months < 1) {
                change.repaid = true;
            } else if (!first) {
                change.next = AddMonth(change.next);
            }
            // A "No" here, or a cancelled expense dialog, still records the repayment, just
            // without an expense.
            if (ui.question(repaymentExpenseQuestion(), QStringLiteral("Информация"))) {
                ExpenseEntryRequest e;
                e.EditMode = false;
                e.DlgUser = owner;
                e.prefill =
                    RepaymentPrefill{pay->PaySum.toString(formats.decSep()), owner, pay->PayDate};
                expense = ui.run(e);
            }
        } else {
            // The money leaves an account; without that choice the repayment
            // is abandoned.
            account = ui.run(AccountChoiceRequest{false, firstUserCode(db), pay->PaySum});
            if (!account) return std::nullopt;
            // For example, DolgSum 1000 with 400 paid leaves 600. Paying 1000 or more leaves 0 or
            // less and marks the debt repaid.
            change.owed = credits.money(r, DolgSum) - pay->PaySum;
            change.repaid = change.owed <= Money();
        }

        Database::Operation op(db);
        const auto named = credits.findCode(code);
        op.describe(QStringLiteral("погашение %1 «%2», %3")
                        .arg(historySum(pay->PaySum),
                             named ? credits.text(*named, F::Credit::Name) : QString(),
                             pay->PayDate.toString(QStringLiteral("dd.MM.yyyy"))),
                    pay->PaySum);
        const Row made = createRecord(op, TableId::CrList,
                                      {{F::CrList::CreditPoint, code},
                                       {F::CrList::Data, pay->PayDate},
                                       {F::CrList::Sum, pay->PaySum}});
        const auto madeCode = db.tbCrList().intValue(made, F::CrList::Code);
        const auto row = credits.findCode(code);
        if (!row) return std::nullopt;  // rolls back
        FieldValues values;
        if (change.repaid) values.push_back({Disabled, true});
        if (isCredit) {
            values.push_back({MonthCount, change.months});
            values.push_back({DateStart, change.next});
            if (expense) {
                postRecord(op, expense->expense);
                // A LastCatCode of -1 leaves the credit's C and U as they are; any other value
                // stores the expense dialog's category pair on the credit.
                if (expense->LastCatCode != -1) {
                    values.push_back({C, expense->LastCatCode});
                    values.push_back({U, expense->LastUnCatCode});
                }
            }
        } else {
            values.push_back({DolgSum, change.owed});
            // The account is lowered by the DlgSum of the account dialog, while DolgSum above was
            // lowered by PaySum.
            ChangeCountSum(op, account->DlgCount, -account->DlgSum);
        }
        // All collected fields go in one update, so Disabled, MonthCount, DateStart and the
        // category change together.
        credits.update(op, *row, values);
        op.commit();
        return madeCode;
    } catch (const MoneyRangeError& e) {
        // A sum out of range is shown, and the operation is left uncommitted.
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return std::nullopt;
    }
}

bool deleteRepayment(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    if (!code || !db.tbCrList().findCode(*code)) return false;
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление погашения"));
    // The repayment is looked up again inside the operation; its credit's months, date and owed
    // sum are not touched.
    if (const auto r = db.tbCrList().findCode(*code)) db.tbCrList().remove(op, *r);
    op.commit();
    return true;
}

std::optional<Money> repaymentTotal(Database& db, int32_t creditCode) {
    const std::vector<Row> rows = ownedBy(db, TableId::Credit, creditCode, TableId::CrList);
    // A record with no repayments gives nullopt instead of a zero total, so callers can tell the
    // two apart.
    if (rows.empty()) return std::nullopt;
    Money total;
    for (Row r : rows)
        total += db.tbCrList().money(r, F::CrList::Sum);
    return total;
}

QString repaymentSortField(const QString& title) {
    // Any other title gives an empty string.
    if (title == QStringLiteral("Дата выплаты")) return QStringLiteral("Data");
    if (title == QStringLiteral("Сумма")) return QStringLiteral("Sum");
    return QString();
}

}  // namespace velmara
