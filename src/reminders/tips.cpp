#include "reminders/tips.h"

#include "store/database.h"

namespace velmara {

Tips::Tips(Database& db) : db_(db), unseen_(db.tbS()) {
    unseen_.setSortName(QStringLiteral("Code"));
}

void Tips::shown() {
    Table& t = db_.tbS();
    unseen_.setFilter(QStringLiteral("Viewed=false"), true);
    if (unseen_.count() == 0 && t.liveCount() > 0) {
        Database::Operation op(db_);
        for (Row r : t.allRows())
            t.setValue(r, F::S::Viewed, false);
        op.commit();
    }
    unseen_.first();
}

std::optional<Row> Tips::displayed() const {
    return unseen_.currentRow();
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
    unseen_.first();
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
