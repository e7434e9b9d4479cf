#include "reminders/tips.h"

#include "store/database.h"

namespace velmara {

Tips::Tips(Database& db) : db_(db) {}

void Tips::shown() {
    Table& t = db_.tbS();
    t.setSortName(QStringLiteral("Code"));
    t.setFilter(QStringLiteral("Viewed=false"), true);
    if (t.count() == 0 && t.liveCount() > 0) {
        Database::Operation op(db_);
        for (Row r : t.allRows())
            t.setValue(r, F::S::Viewed, false);
        op.commit();
    }
    t.first();
}

std::optional<Row> Tips::displayed() const {
    const Table& t = db_.tbS();
    return t.currentRow();
}

QString Tips::caption() const {
    auto r = displayed();
    return r ? db_.tbS().text(*r, F::S::Caption) : QString();
}

QString Tips::text() const {
    auto r = displayed();
    return r ? db_.tbS().text(*r, F::S::Memo) : QString();
}

void Tips::markDisplayedSeen() {
    auto r = displayed();
    if (!r) return;
    Database::Operation op(db_);
    db_.tbS().setValue(*r, F::S::Viewed, true);
    op.commit();
    db_.tbS().first();
}

void Tips::next() {
    markDisplayedSeen();
}

bool Tips::closed(bool dontShowAgain) {
    try {
        markDisplayedSeen();
    } catch (const std::exception&) {
        // the marks of this showing are lost; nothing else depends on them
    }
    return !dontShowAgain;
}

}  // namespace velmara
