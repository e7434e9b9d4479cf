// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_actions.h"

#include "common/interaction.h"
#include "store/database.h"

namespace velmara {

namespace {

// With an entry, the text is "verb: what", such as "Отменить: расход 350,50 «Такси»". With none,
// meaning nothing to undo or redo, it is the verb alone.
QString actionText(const QString& verb, const std::optional<HistoryEntry>& e) {
    return e ? verb + QStringLiteral(": ") + e->what : verb;
}

// Runs the step and turns anything it throws into an error message to the person, then returns
// false. An Error gives its own text; any other std::exception gives what(), read in the local
// 8-bit encoding.
template <class Step>
bool told(UserInteraction& ui, Step step) {
    try {
        return step();
    } catch (const Error& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
    } catch (const std::exception& e) {
        ui.message(QString::fromLocal8Bit(e.what()), QStringLiteral("Ошибка"), MessageKind::Error);
    }
    return false;
}

}  // namespace

QString undoText(const Database& db) {
    return actionText(QStringLiteral("Отменить"), db.history().nextUndo());
}

QString redoText(const Database& db) {
    return actionText(QStringLiteral("Вернуть"), db.history().nextRedo());
}

bool undoLast(Database& db, UserInteraction& ui) {
    // A read-only database, or one that failed to load, undoes nothing and tells the person
    // nothing.
    if (db.readOnly() || db.DBLoadError()) return false;
    // True only when the history's undo returned an entry; an empty result means there was nothing
    // to undo.
    return told(ui, [&] { return db.history().undo().has_value(); });
}

bool redoLast(Database& db, UserInteraction& ui) {
    if (db.readOnly() || db.DBLoadError()) return false;
    return told(ui, [&] { return db.history().redo().has_value(); });
}

bool undoFromList(Database& db, UserInteraction& ui) {
    if (db.readOnly() || db.DBLoadError()) return false;
    HistoryChoiceRequest request;
    request.entries = db.history().entries();
    const auto chosen = ui.run(request);
    if (!chosen) return false;
    // The entries run newest first. The not-yet-undone ones are counted until one is older than
    // the choice. Example: codes 9, 8 (undone), 7, 6 with 7 chosen. 9 counts, 8 is skipped, 7
    // counts, and 6 stops the walk, so count is 2 and what is entry 7's text.
    int count = 0;
    QString what;
    for (const HistoryEntry& e : request.entries) {
        if (e.undone) continue;
        if (e.code < chosen->code) break;
        ++count;
        what = e.what;
    }
    // A count of 0 means the chosen entry and every newer one are already undone.
    if (count == 0) {
        ui.message(QStringLiteral("Эта операция уже отменена."), QStringLiteral("Информация"),
                   MessageKind::Information);
        return false;
    }
    if (!ui.question(QStringLiteral("Отменить операций: %1, последняя отменяемая — «%2»?")
                         .arg(count)
                         .arg(what),
                     QStringLiteral("История операций"))) {
        return false;
    }
    return told(ui, [&] {
        // If undoTo throws, told reports it and the result is false.
        db.history().undoTo(chosen->code);
        return true;
    });
}

}  // namespace velmara
