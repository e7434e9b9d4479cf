#include "ledger/list_filters.h"

#include "app/session.h"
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

void applyExpenseListFilter(Session& s) {
    const Options& o = s.options;
    apply(s.db.tbRash(), listFilter(o.cbOutListFilter, o.cbOutListAll, o.seMonthOut, o.seYearOut,
                                    currentUserCode(s.db)));
}

void applyIncomeListFilter(Session& s) {
    const Options& o = s.options;
    apply(s.db.tbInList(), listFilter(o.cbInListFilter, o.cbInListAll, o.seMonthIn, o.seYearIn,
                                      currentUserCode(s.db)));
}

void changeCurrentUser(Session& s, int user) {
    Table& us = s.db.tbUs();
    if (us.liveCount() == 0) {
        us.insert({{F::Us::Code, user}});
    } else {
        us.setValue(us.allRows().front(), F::Us::Code, user);
    }
    us.acceptChanges();  // never stored
    if (!s.options.cbInListAll) {
        applyIncomeListFilter(s);
        s.db.tbInList().last();
    }
    if (!s.options.cbOutListAll) {
        applyExpenseListFilter(s);
        s.db.tbRash().last();
    }
    if (!s.options.cbAllCredit) {
        s.db.tbCredit().setFilter(QStringLiteral("UserPoint=%1").arg(user), true);
        s.db.tbCredit().last();
    }
}

}  // namespace velmara
