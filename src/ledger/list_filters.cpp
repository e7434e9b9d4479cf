#include "ledger/list_filters.h"

#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

ListFilter listFilter(bool byMonth, bool allUsers, int month, int year, int user) {
    const QString userPart = QStringLiteral("UserPoint=%1").arg(user);
    const QString monthPart = QStringLiteral("month=%1 and year=%2").arg(month).arg(year);
    if (!byMonth) return allUsers ? ListFilter{} : ListFilter{userPart, true};
    return ListFilter{allUsers ? monthPart : userPart + QStringLiteral(" and ") + monthPart, true};
}

namespace {
void apply(Table& t, const ListFilter& f) {
    if (f.on) {
        t.setFilter(f.expression, true);
    } else {
        t.setFilterOn(false);
    }
}
}  // namespace

void applyExpenseListFilter(Database& db, const Options& options) {
    const Options& o = options;
    apply(db.tbRash(), listFilter(o.cbOutListFilter, o.cbOutListAll, o.seMonthOut, o.seYearOut,
                                  currentUserCode(db)));
}

void applyIncomeListFilter(Database& db, const Options& options) {
    const Options& o = options;
    apply(db.tbInList(), listFilter(o.cbInListFilter, o.cbInListAll, o.seMonthIn, o.seYearIn,
                                    currentUserCode(db)));
}

void expensesFollowUser(Database& db, const Options& options) {
    if (options.cbOutListAll) return;
    applyExpenseListFilter(db, options);
    db.tbRash().last();
}

void incomesFollowUser(Database& db, const Options& options) {
    if (options.cbInListAll) return;
    applyIncomeListFilter(db, options);
    db.tbInList().last();
}

void creditsFollowUser(Database& db, const Options& options, int user) {
    if (options.cbAllCredit) return;
    db.tbCredit().setFilter(QStringLiteral("UserPoint=%1").arg(user), true);
    db.tbCredit().last();
}

}  // namespace velmara
