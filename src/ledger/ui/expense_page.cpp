// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/expense_page.h"

#include "common/clock.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"

namespace velmara {

namespace {

// Describes the expense page for LedgerPage: the object names of its controls, their captions and
// hints, its help topic, and the columns and row colour over tbRash.
LedgerPageLook expenseLook(const PageServices& s) {
    Table& t = s.db.tbRash();
    const TableId id = TableId::Rash;
    LedgerPageLook k;
    k.page = QStringLiteral("tsList");
    k.userChoice = QStringLiteral("DBLookupComboBox2");
    k.year = QStringLiteral("seYearOut");
    k.month = QStringLiteral("seMonthOut");
    k.byMonth = QStringLiteral("cbOutListFilter");
    k.allUsers = QStringLiteral("cbOutListAll");
    k.allUsersCaption = QStringLiteral("По всем");
    k.total = QStringLiteral("SpeedButton52");
    k.totalHint = QStringLiteral("Обновить расход за месяц (установите время)");
    k.totalLabel = QStringLiteral("lMiniRash");
    k.totalValue = QStringLiteral("lRepR");
    k.find = QStringLiteral("SpeedButton17");
    k.tips = QStringLiteral("SpeedButton47");
    k.help = QStringLiteral("SpeedButton22");
    k.helpIndex = help::Expenses;
    k.add = QStringLiteral("sbRAdd");
    k.addHint = QStringLiteral("Добавить расход");
    k.remove = QStringLiteral("SpeedButton54");
    k.edit = QStringLiteral("sbREdit");
    k.navigator = QStringLiteral("DBNavigator7");
    k.grid = QStringLiteral("grdOutData");
    k.menu = QStringLiteral("pumRExport");
    k.exportItem = QStringLiteral("mnRashExport");
    // Column indexes count from zero: category 0, subcategory 1, user 2, account 3, date 4, note
    // 5, unit 6, sum 7.
    k.columns = {
        lookupColumn(s.db, id, L::Rash::_cat, QStringLiteral("Категория расхода"), 160),
        lookupColumn(s.db, id, L::Rash::_uncat, QStringLiteral("Подкатегория"), 150),
        lookupColumn(s.db, id, L::Rash::_user, QStringLiteral("Пользователь"), 110),
        lookupColumn(s.db, id, L::Rash::_count, QStringLiteral("Списать со счета"), 140),
        dateColumn(s.formats, t, F::Rash::Date, QStringLiteral("Дата"), 85),
        noteColumn(t, F::Rash::Info, QStringLiteral("Примечание"), 220),
        lookupColumn(s.db, id, L::Rash::_ed, QStringLiteral("Ед."), 50),
        sumColumn(s.formats, t, F::Rash::Summ, QStringLiteral("Сумма"), 100),
    };
    // An index into the columns above; with the counting above, 5 is the note.
    k.givesWay = 5;  // "Примечание"
    Database& db = s.db;
    // Captures the database by reference from the services; a looked-up colour that is not an int
    // gives no colour, and an int is reinterpreted as uint32_t, so a negative value wraps.
    k.color = [&db](Row r) -> std::optional<uint32_t> {
        const Value c = db.lookup(TableId::Rash, L::Rash::_color, r);
        if (!c.isInt()) return std::nullopt;
        return static_cast<uint32_t>(c.toInt());
    };
    return k;
}

}  // namespace

// The saved column widths of the expense grid come from grdOutDataWidths in the options.
ExpensePage::ExpensePage(const PageServices& s, QWidget* parent)
    : LedgerPage(s, Ledger::Expenses, expenseLook(s), s.options.grdOutDataWidths, parent) {}

}  // namespace velmara
