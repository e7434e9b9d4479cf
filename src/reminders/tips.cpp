// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/tips.h"

#include <algorithm>

#include "common/interaction.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// The length is compared with QString::size, which counts UTF-16 units, not visible characters.
constexpr int kCaptionWidth = 200;

}  // namespace

Tips::Tips(Database& db) : db_(db) {}

// Every row is scanned and the smallest Code among the rows not yet viewed is kept. Rows without a
// Code are never chosen.
std::optional<int32_t> Tips::firstUnseen() const {
    const Table& t = db_.tbS();
    std::optional<int32_t> best;
    for (Row r : t.allRows()) {
        if (t.boolean(r, F::S::Viewed)) continue;
        auto code = t.intValue(r, F::S::Code);
        if (code && (!best || *code < *best)) best = code;
    }
    return best;
}

void Tips::shown() {
    Table& t = db_.tbS();
    displayed_ = firstUnseen();
    // A new round starts only when live rows exist, so an empty table leaves nothing displayed.
    // All the resets share one operation.
    if (!displayed_ && t.liveCount() > 0) {
        // Every tip was seen: a new round.
        Database::Operation op(db_);
        for (Row r : t.allRows()) {
            if (t.boolean(r, F::S::Viewed)) t.setValue(op, r, F::S::Viewed, false);
        }
        op.commit();
        // After the reset, the smallest Code is displayed again.
        displayed_ = firstUnseen();
    }
}

std::optional<Row> Tips::displayed() const {
    if (!displayed_) return std::nullopt;
    // The row is found by Code on every call, so a tip deleted in the editor gives nullopt.
    return db_.tbS().findCode(*displayed_);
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
    // The displayed tip has gone, so its Code is forgotten and nothing is written.
    if (!r) {
        displayed_.reset();
        return;
    }
    Database::Operation op(db_);
    db_.tbS().setValue(op, *r, F::S::Viewed, true);
    op.commit();
}

void Tips::next() {
    if (!displayed_) return;
    markDisplayedSeen();
    // After the last tip of a round this gives nullopt. The next round begins only at the next
    // shown().
    displayed_ = firstUnseen();
}

bool Tips::closed(bool dontShowAgain) {
    try {
        markDisplayedSeen();
    } catch (const std::exception&) {
        // The mark of this showing is lost; the store has put everything
        // back, and nothing else depends on it.
    }
    // The close always goes ahead, even when the mark was lost.
    return !dontShowAgain;
}

// ---- The hidden editor --------------------------------------------------

int32_t addTip(Database& db) {
    Database::Operation op(db);
    // Only Viewed is given; the Code comes from createRecord.
    const Row r = createRecord(op, TableId::S, {{F::S::Viewed, false}});
    const int32_t code = db.tbS().intOr(r, F::S::Code, 0);
    op.commit();
    return code;
}

bool deleteTip(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    if (!code) return false;
    auto r = db.tbS().findCode(*code);
    if (!r) return false;
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    Database::Operation op(db);
    db.tbS().remove(op, *r);
    op.commit();
    return true;
}

bool setTipCaption(Database& db, UserInteraction& ui, int32_t code, const QString& caption) {
    // The length is checked before the lookup, so an overlong caption is refused even for an
    // unknown Code.
    if (caption.size() > kCaptionWidth) {
        ui.message(QStringLiteral("Заголовок совета не может быть длиннее %1 символов.")
                       .arg(kCaptionWidth),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    auto r = db.tbS().findCode(code);
    if (!r) return false;
    Database::Operation op(db);
    db.tbS().setValue(op, *r, F::S::Caption, caption);
    op.commit();
    return true;
}

void setTipText(Database& db, int32_t code, const QString& text) {
    auto r = db.tbS().findCode(code);
    // Unchanged text writes nothing, so no operation is committed for it.
    if (!r || db.tbS().text(*r, F::S::Memo) == text) return;
    Database::Operation op(db);
    db.tbS().setValue(op, *r, F::S::Memo, text);
    op.commit();
}

void setTipViewed(Database& db, int32_t code, bool viewed) {
    auto r = db.tbS().findCode(code);
    if (!r) return;
    Database::Operation op(db);
    db.tbS().setValue(op, *r, F::S::Viewed, viewed);
    op.commit();
}

}  // namespace velmara
