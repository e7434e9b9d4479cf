// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/loans.h"

#include "accounts/account_choice_request.h"
#include "common/dates.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "credits/credit_requests.h"
#include "credits/credits.h"
#include "ledger/balances.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// Every refusal in the flows below goes through this one error box with the caption "Ошибка"; the
// flows return right after it without changing anything.
void refuse(UserInteraction& ui, const QString& text) {
    ui.message(text, QStringLiteral("Ошибка"), MessageKind::Error);
}

}  // namespace

// The account dialog opens with the accounts of the first user of the users table, not of `user`,
// and its proposed sum is Money(), so the person types what was lent.
std::optional<int32_t> lendMoney(Database& db, UserInteraction& ui, QDate today, int user) {
    const auto account = ui.run(AccountChoiceRequest{false, firstUserCode(db), Money()});
    if (!account) return std::nullopt;
    try {
        Database::Operation op(db);
        op.describe(QStringLiteral("деньги даны в долг"), account->DlgSum);
        FieldValues values = {{F::IC::Date, today}, {F::IC::Date2, AddMonth(today)}};
        // Only a sum above Money() ties the loan to an account. For example, 500 taken from
        // account A gives the record Sum 500 and leaves A 500 lower. A sum of Money() or below
        // records a loan with no sum, owned by `user`.
        if (account->DlgSum > Money()) {
            // The loan belongs to the user chosen with the account.
            values.push_back({F::IC::UserPoint, account->DlgUser});
            values.push_back({F::IC::Sum, account->DlgSum});
            ChangeCountSum(op, account->DlgCount, -account->DlgSum);
        } else {
            values.push_back({F::IC::UserPoint, user});
        }
        const Row r = createRecord(op, TableId::IC, values);
        const auto code = db.tbIC().intValue(r, F::IC::Code);
        op.commit();
        return code;
    } catch (const MoneyRangeError& e) {
        refuse(ui, e.message());
        return std::nullopt;
    }
}

bool moneyReturned(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    Table& loans = db.tbIC();
    // The record is checked before any question, so an absent or unknown code opens no dialog.
    if (!code || !loans.findCode(*code)) return false;
    const auto answer = ui.run(DebtReturnedRequest{});
    if (!answer) return false;
    const Row r = *loans.findCode(*code);
    const Money owed = loans.money(r, F::IC::Sum);
    const auto account =
        ui.run(AccountChoiceRequest{true, loans.intOr(r, F::IC::UserPoint, 0), owed});
    if (!account) return false;
    try {
        Database::Operation op(db);
        // The record is found again inside the operation; without it the return leaves the
        // operation uncommitted.
        const auto row = loans.findCode(*code);
        if (!row) return false;
        op.describe(QStringLiteral("возврат долга «%1»").arg(loans.text(*row, F::IC::Name)),
                    account->DlgSum);
        if (answer->whole) {
            // When the whole sum comes back but no sum above Money() was chosen, the record is not
            // removed and nothing changes.
            if (account->DlgSum <= Money()) return false;
            loans.remove(op, *row);
            ChangeCountSum(op, account->DlgCount, account->DlgSum);
        } else {
            // A part came back: the record stays, also when nothing is owed
            // any more; without the chosen account nothing changes.
            if (account->DlgSum < Money() || !db.tbCounts().findCode(account->DlgCount)) {
                return false;
            }
            ChangeCountSum(op, account->DlgCount, account->DlgSum);
            // For example, a Sum of 1000 with 300 given back leaves 700 on the record and puts 300
            // more on the account.
            loans.setValue(op, *row, F::IC::Sum, loans.money(*row, F::IC::Sum) - account->DlgSum);
        }
        op.commit();
        return true;
    } catch (const MoneyRangeError& e) {
        refuse(ui, e.message());
        return false;
    }
}

bool setDebtorValue(Database& db, UserInteraction& ui, const Formats& formats, int32_t code,
                    DebtorField field, const QString& typed) {
    Table& loans = db.tbIC();
    if (!loans.findCode(code)) return false;
    // Only dates and sums are read from the trimmed text; names and notes are checked and stored
    // exactly as typed, spaces included.
    const QString text = typed.trimmed();
    Value v;
    int f = F::IC::Name;
    switch (field) {
        case DebtorField::Name:
        case DebtorField::Info: {
            f = field == DebtorField::Name ? F::IC::Name : F::IC::Info;
            const int width = loans.schema().fields[static_cast<size_t>(f)].width;
            // A field width of 0 or less sets no limit on the text.
            if (width > 0 && typed.size() > width) {
                refuse(ui,
                       QStringLiteral("Текст длиннее %1 знаков не помещается в поле.").arg(width));
                return false;
            }
            v = Value(typed);
            break;
        }
        case DebtorField::Date:
        case DebtorField::Date2: {
            f = field == DebtorField::Date ? F::IC::Date : F::IC::Date2;
            // An empty text leaves `v` as a default Value, and that is what gets stored over the
            // field.
            if (!text.isEmpty()) {
                const QDate d = formats.parseDate(text);
                if (!d.isValid()) {
                    refuse(ui, QStringLiteral("\"%1\" не является датой.").arg(text));
                    return false;
                }
                v = Value(d);
            }
            break;
        }
        case DebtorField::Sum: {
            f = F::IC::Sum;
            if (!text.isEmpty()) {
                const ParsedSum parsed = parseTypedSum(text, formats.decSep());
                if (!parsed) {
                    refuse(ui, parsed.error);
                    return false;
                }
                // For example, "-5" parses but is refused, while "0" passes and stores a sum of
                // zero.
                if (*parsed.money < Money()) {
                    refuse(ui,
                           QStringLiteral("Сумма \"%1\" не может быть отрицательной.").arg(text));
                    return false;
                }
                v = Value(*parsed.money);
            }
            break;
        }
    }
    Database::Operation op(db);
    op.describe(
        QStringLiteral("изменение займа «%1»").arg(loans.text(*loans.findCode(code), F::IC::Name)));
    loans.setValue(op, *loans.findCode(code), f, v);
    op.commit();
    return true;
}

bool debtorOverdue(const Table& loans, Row r, QDate today) {
    const QDate due = loans.date(r, F::IC::Date2);
    // For example, a due date of 10.03 is overdue on 11.03 but not on 10.03; an unset "Когда
    // вернут" is never overdue.
    return due.isValid() && today > due;
}

QString debtorSortField(const QString& title) {
    static const std::pair<const char16_t*, const char*> fields[] = {
        {u"Кто должен", "Name"},          {u"Сумма", "Sum"},
        {u"Примечание", "Info"},          {u"Кому должны", "UserPoint"},
        {u"Когда дал(а) в долг", "Date"}, {u"Когда вернут", "Date2"}};
    // Titles must match exactly; any other title gives an empty string.
    for (const auto& [t, f] : fields) {
        if (title == QString::fromUtf16(t)) return QString::fromLatin1(f);
    }
    return QString();
}

void refreshLoans(Database& db) {
    const Status st = db.saveTable(TableId::IC);
    // A failed save becomes a StoreError that carries the store's message.
    if (!st) throw StoreError(st.message());
}

}  // namespace velmara
