// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_booking.h"

#include "ledger/balances.h"
#include "ledger/statement_memory.h"
#include "store/database.h"

namespace velmara {

QString importNote(const QString& fileName, const QString& description) {
    const QString from = QStringLiteral("Импорт: %1").arg(fileName);
    if (description.isEmpty()) return from.left(kInfoWidth);
    const qsizetype room = kInfoWidth - from.size() - 3;
    if (room <= 0) return from.left(kInfoWidth);
    return QStringLiteral("%1 (%2)").arg(description.left(room), from);
}

void bookImportedRecord(Database& db, Ledger l, const Expense& d, int32_t code) {
    ChangeCountSum(db, d.DlgCount, l == Ledger::Incomes ? d.DlgSum : -d.DlgSum);
    if (l == Ledger::Expenses) {
        using namespace F::Rash;
        db.tbRash().insert({{Code, code},
                            {CatPont, d.DlgCat},
                            {UnCatPoint, d.DlgUnCat},
                            {Info, d.DlgInfo},
                            {Date, d.DlgDate},
                            {Month, d.DlgDate.month()},
                            {Year, d.DlgDate.year()},
                            {UserPoint, d.DlgUser},
                            {CountPoint, d.DlgCount},
                            {Summ, d.DlgSum}});
    } else {
        using namespace F::InList;
        db.tbInList().insert({{Code, code},
                              {DohodPont, d.DlgCat},
                              {Info, d.DlgInfo},
                              {Date, d.DlgDate},
                              {Month, d.DlgDate.month()},
                              {Year, d.DlgDate.year()},
                              {UserPoint, d.DlgUser},
                              {CountPoint, d.DlgCount},
                              {Summ, d.DlgSum}});
    }
}

BookingOutcome bookStatement(Database& db, const StatementBooking& b) {
    BookingOutcome out;
    const Table& counts = db.tbCounts();
    const auto account = counts.findCode(b.account);
    if (!account) throw StoreError(QStringLiteral("Счет выписки не найден: ничего не записано."));
    const int user = counts.intOr(*account, F::Counts::User, 0);

    Database::Operation op(db);
    CodeSeries expenses(db, TableId::Rash), incomes(db, TableId::InList),
        ids(db, TableId::ImpFitId);
    for (const PreviewLine& p : b.lines) {
        if (!p.included || p.status == LineStatus::Error) continue;
        Expense d;
        d.DlgUser = user;
        d.DlgSum = p.amount();
        d.DlgCount = b.account;
        d.DlgCat = p.cat;
        d.DlgUnCat = p.kind == Ledger::Expenses ? p.uncat : 0;
        d.DlgDate = p.source.date;
        d.DlgInfo = importNote(b.fileName, p.source.description);
        const bool expense = p.kind == Ledger::Expenses;
        const int32_t code = expense ? expenses.next() : incomes.next();
        bookImportedRecord(db, p.kind, d, code);
        if (expense) {
            ++out.expenses;
            out.lastExpense = code;
        } else {
            ++out.incomes;
            out.lastIncome = code;
        }
        if (!p.source.fitId.isEmpty()) {
            rememberFitId(db, ids.next(), b.account, p.source.fitId, p.kind, code, p.source.date);
        }
    }
    rememberImportRules(db, b.rules);
    if (b.csvLayout) rememberCsvLayout(db, b.csvLayout->first, b.csvLayout->second);
    op.commit();
    return out;
}

}  // namespace velmara
