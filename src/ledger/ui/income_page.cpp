// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/income_page.h"

#include <QColor>

#include "common/clock.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/ui/table_model.h"

namespace velmara {

namespace {

// Names every widget of the income page and describes its grid columns. LedgerPage reads these
// names and columns instead of any fixed to the income list.
LedgerPageLook incomeLook(const PageServices& s) {
    Table& t = s.db.tbInList();
    const TableId id = TableId::InList;
    LedgerPageLook k;
    k.page = QStringLiteral("tsInList");
    k.userChoice = QStringLiteral("DBLookupComboBox1");
    k.year = QStringLiteral("seYearIn");
    k.month = QStringLiteral("seMonthIn");
    k.byMonth = QStringLiteral("cbInListFilter");
    k.allUsers = QStringLiteral("cbInListAll");
    k.allUsersCaption = QStringLiteral("По всем ");
    k.total = QStringLiteral("SpeedButton53");
    k.totalHint = QStringLiteral("Обновить доход за месяц (установите фильтры)");
    k.totalLabel = QStringLiteral("lMiniGet");
    k.totalValue = QStringLiteral("lRepG");
    k.find = QStringLiteral("SpeedButton15");
    k.refresh = QStringLiteral("SpeedButton14");
    k.help = QStringLiteral("SpeedButton28");
    k.helpIndex = help::Incomes;
    k.add = QStringLiteral("SpeedButton43");
    k.remove = QStringLiteral("SpeedButton45");
    k.edit = QStringLiteral("SpeedButton55");
    k.navigator = QStringLiteral("DBNavigator6");
    k.grid = QStringLiteral("grdInList");
    k.menu = QStringLiteral("pumDExport");
    k.exportItem = QStringLiteral("mnDohExport");
    // Source, user, account and unit come from the InList lookups; date, note and sum are read
    // from the table's own fields.
    k.columns = {
        lookupColumn(s.db, id, L::InList::_dohod, QStringLiteral("Источник дохода"), 180),
        lookupColumn(s.db, id, L::InList::_user, QStringLiteral("Пользователь"), 110),
        lookupColumn(s.db, id, L::InList::_count, QStringLiteral("На счет"), 150),
        dateColumn(s.formats, t, F::InList::Date, QStringLiteral("Дата"), 85),
        noteColumn(t, F::InList::Info, QStringLiteral("Примечание"), 260),
        lookupColumn(s.db, id, L::InList::_ed, QStringLiteral("Ед."), 50),
        sumColumn(s.formats, t, F::InList::Summ, QStringLiteral("Сумма"), 100),
    };
    // Index 4 counts from 0 in the column list above.
    k.givesWay = 4;  // "Примечание"
    Database& db = s.db;
    // db is captured by reference and the colour is looked up per row as it is drawn. A lookup
    // that is not an int gives no colour, and LedgerPage then draws the row without its own
    // background.
    k.color = [&db](Row r) -> std::optional<uint32_t> {
        const Value c = db.lookup(TableId::InList, L::InList::_color, r);
        if (!c.isInt()) return std::nullopt;
        return static_cast<uint32_t>(c.toInt());
    };
    return k;
}

}  // namespace

// grdInListWidths is passed as a span, so the widths the page stores and the sizes the person
// drags go straight into the options.
IncomePage::IncomePage(const PageServices& s, QWidget* parent)
    : LedgerPage(s, Ledger::Incomes, incomeLook(s), s.options.grdInListWidths, parent) {
    // The income list's titles are blue, which tells it from the expenses.
    model()->setTitleColor(QColor(Qt::blue));
}

}  // namespace velmara
