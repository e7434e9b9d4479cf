// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/account_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

#include "common/ui/hints.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/ui/data_grid.h"

namespace velmara {

namespace {

// One hint shared by the total field and its button, so hovering either shows the same text.
const QString kTotalHint = QStringLiteral(
    "Сумма по всем счетам пользователя|Сумма по всем счетам пользователя c учетом курса "
    "валюты (если есть)");

}  // namespace

// Each column reads the record on demand through a lambda that captures `accounts` by reference,
// so the table must outlive these columns and any model built on them. `decSep` is captured by
// value.
std::vector<GridColumn> accountColumns(const Table& accounts, QChar decSep) {
    std::vector<GridColumn> cols;
    cols.push_back(GridColumn::shown(
        QStringLiteral("Название"),
        [&accounts](Row r) { return accounts.text(r, F::Counts::Name); }, 150));
    cols.push_back(GridColumn::shown(
        QStringLiteral("Сокр."), [&accounts](Row r) { return accounts.text(r, F::Counts::Long); },
        50));
    cols.push_back(GridColumn::shown(
        QStringLiteral("Остаток"),
        [&accounts, decSep](Row r) {
            // An empty money value gives an empty cell rather than a zero.
            const auto v = accounts.moneyValue(r, F::Counts::Sum);
            return v ? v->toString(decSep) : QString();
        },
        90, Qt::AlignRight | Qt::AlignVCenter));
    return cols;
}

// Highlight and HighlightedText are set in both the Active and Inactive groups, so the selected
// row looks the same whether or not the grid has the focus. The Disabled group is left as the
// style gives it.
void blackOnWhiteSelection(QWidget* grid) {
    QPalette pal = grid->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, Qt::white);
        pal.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    grid->setPalette(pal);
}

AccountGroupControls layAccountGroup(QGroupBox* group, DataGrid* grid) {
    AccountGroupControls c;
    c.main = new QCheckBox(QStringLiteral("Счет по умолчанию"), group);
    c.main->setObjectName(QStringLiteral("cbMain"));
    // Being transparent to the mouse and taking no focus, the box cannot be toggled by the person;
    // only code that sets its state changes it.
    c.main->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.main->setFocusPolicy(Qt::NoFocus);
    c.kurs = new QLineEdit(group);
    c.kurs->setObjectName(QStringLiteral("eKurs"));
    c.kurs->setReadOnly(true);
    c.kurs->setMaximumWidth(90);
    setHint(c.kurs,
            QStringLiteral("Сколько рублей стоит данная валюта|Например для USD курс равен 25 "
                           "руб., для EURO = 30 руб. и т.п.)"));
    c.sumOst = new QLineEdit(group);
    c.sumOst->setObjectName(QStringLiteral("eSumOst"));
    c.sumOst->setReadOnly(true);
    setHint(c.sumOst, kTotalHint);
    c.total = new QToolButton(group);
    c.total->setObjectName(QStringLiteral("sbSumOst"));
    c.total->setText(QStringLiteral("<Расчет>"));
    setHint(c.total, kTotalHint);

    // Row 0 is the grid across all four columns. Row 1 holds the check box over columns 0–1, then
    // the label and the rate. Row 2 holds the button, then the total across columns 1–3. Column 1
    // takes any extra width.
    auto* al = new QGridLayout(group);
    al->addWidget(grid, 0, 0, 1, 4);
    al->addWidget(c.main, 1, 0, 1, 2);
    al->addWidget(new QLabel(QStringLiteral("Курс:"), group), 1, 2, Qt::AlignRight);
    al->addWidget(c.kurs, 1, 3);
    al->addWidget(c.total, 2, 0);
    al->addWidget(c.sumOst, 2, 1, 1, 3);
    al->setColumnStretch(1, 1);
    // Every control has `group` as its parent, so the group owns them; the struct only points at
    // them.
    return c;
}

}  // namespace velmara
