// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_booking.h"

#include "ledger/statement_memory.h"
#include "store/database.h"

namespace velmara {

// Builds "description (Импорт: file)" and cuts only the description to fit kInfoWidth; the 3
// reserves " (" and ")". For "выписка.csv" the source part is 19 characters, so with a width of 50
// the description keeps 28. Without a description, or when the source alone leaves no room, the
// source text is cut to the width instead.
QString importNote(const QString& fileName, const QString& description) {
    const QString from = QStringLiteral("Импорт: %1").arg(fileName);
    if (description.isEmpty()) return from.left(kInfoWidth);
    const qsizetype room = kInfoWidth - from.size() - 3;
    if (room <= 0) return from.left(kInfoWidth);
    return QStringLiteral("%1 (%2)").arg(description.left(room), from);
}

// The account is looked up before the operation, so an unknown one throws with nothing written;
// its User becomes the user of every record. Lines not included or marked Error are skipped. Each
// remaining line goes through postRecord, which moves the balance. A non-empty fitId is remembered
// with the account and the new Code. Any exception leaves the commit unreached.
BookingOutcome bookStatement(Database& db, const StatementBooking& b) {
    BookingOutcome out;
    const Table& counts = db.tbCounts();
    const auto account = counts.findCode(b.account);
    if (!account) throw StoreError(QStringLiteral("Счет выписки не найден: ничего не записано."));
    const int user = counts.intOr(*account, F::Counts::User, 0);

    Database::Operation op(db);
    op.describe(QStringLiteral("импорт выписки «%1»").arg(b.fileName));
    for (const PreviewLine& p : b.lines) {
        if (!p.included || p.status == LineStatus::Error) continue;
        const bool expense = p.kind == Ledger::Expenses;
        const QString note = importNote(b.fileName, p.source.description);
        int32_t code = 0;
        // The ledger's one writer: the record with its balance moved.
        if (expense) {
            code = postRecord(
                op, Expense{user, p.amount(), b.account, p.cat, p.uncat, p.source.date, note});
            ++out.expenses;
            out.lastExpense = code;
        } else {
            code = postRecord(op, Income{user, p.amount(), b.account, p.cat, p.source.date, note});
            ++out.incomes;
            out.lastIncome = code;
        }
        if (!p.source.fitId.isEmpty()) {
            rememberFitId(op, b.account, p.source.fitId, p.kind, code, p.source.date);
        }
    }
    rememberImportRules(op, b.rules);
    if (b.csvLayout) rememberCsvLayout(op, b.csvLayout->first, b.csvLayout->second);
    op.commit();
    return out;
}

}  // namespace velmara
