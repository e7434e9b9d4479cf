// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/import_choices.h"

#include <QCollator>
#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

#include "store/database.h"

namespace velmara {

namespace {

// items is taken by value so it can be sorted in place. The stable sort keeps table order for
// names that compare equal ignoring case, e.g. "Еда" and "еда".
void fill(QComboBox* box, std::vector<std::pair<QString, int>> items, bool none) {
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return order.compare(a.first, b.first) < 0;
    });
    // Signals are blocked so that clearing and refilling the box do not fire currentIndexChanged
    // handlers while the list is half built.
    const QSignalBlocker block(box);
    box->clear();
    // "—" is also added when the list is empty, so the box never ends up empty. A category with no
    // subcategories shows only "—" with Code 0.
    if (none || items.empty()) box->addItem(QStringLiteral("—"), 0);
    for (const auto& [name, code] : items)
        box->addItem(name, code);
}

}  // namespace

void fillTargetChoice(QComboBox* box, const Database& db, Ledger kind, bool none) {
    // Column 1 gives the shown name and column 0 the Code, with 0 when the Code is missing.
    const Table& t = db.table(kind == Ledger::Expenses ? TableId::Cat : TableId::InData);
    std::vector<std::pair<QString, int>> items;
    for (Row r : t.allRows())
        items.emplace_back(t.text(r, 1), t.intOr(r, 0, 0));
    fill(box, std::move(items), none);
}

void fillSubcategoryChoice(QComboBox* box, const Database& db, int cat) {
    const Table& u = db.table(TableId::UnCat);
    std::vector<std::pair<QString, int>> items;
    // When cat is 0 no rows are looked up, so the box holds "—" alone.
    if (cat != 0) {
        for (Row r : u.rowsWhere(F::UnCat::Cat, Value(cat)))
            items.emplace_back(u.text(r, F::UnCat::Name), u.intOr(r, F::UnCat::Code, 0));
    }
    fill(box, std::move(items), false);
}

void selectCode(QComboBox* box, int code) {
    const int at = box->findData(code);
    // An unknown code falls back to the first item. The index is -1 only when the box is empty.
    box->setCurrentIndex(at >= 0 ? at : (box->count() ? 0 : -1));
}

}  // namespace velmara
