#include "accounts/ui/account_grid.h"

#include "accounts/account_side.h"
#include "common/formats.h"
#include "common/ui/colors.h"
#include "common/ui/data_grid.h"
#include "common/ui/guard.h"
#include "common/ui/table_model.h"
#include "store/database.h"

namespace velmara {

DataGrid* makeAccountGrid(const QString& objectName, AccountSide& side, const Formats& formats,
                          QWidget* parent, const Database* marks) {
    Table& accounts = side.accounts();
    const QChar sep = formats.decSep();
    std::vector<GridColumn> cols;
    cols.push_back(GridColumn::shown(
        QStringLiteral("Название"),
        [&accounts](Row r) { return accounts.text(r, F::Counts::Name); }, 150));
    cols.push_back(GridColumn::shown(
        QStringLiteral("Сокр."), [&accounts](Row r) { return accounts.text(r, F::Counts::Long); },
        50));
    cols.push_back(GridColumn::shown(
        QStringLiteral("Остаток"),
        [&accounts, sep](Row r) {
            const auto v = accounts.moneyValue(r, F::Counts::Sum);
            return v ? v->toString(sep) : QString();
        },
        90, Qt::AlignRight | Qt::AlignVCenter));
    auto* grid = new DataGrid(objectName, parent);
    auto* model = new TableModel(side.view(), std::move(cols), grid);
    model->setEditable(false);
    model->setRowStyle([&accounts, marks](Row r, int) {
        RowStyle st;
        st.bold = accounts.boolean(r, F::Counts::Main);
        const auto code = accounts.intValue(r, F::Counts::Code);
        if (marks && code && marks->accountInactive(*code)) st.foreground = kSilver;
        return st;
    });
    grid->bind(model);
    QPalette pal = grid->palette();  // the selected cell black on white
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, Qt::white);
        pal.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    grid->setPalette(pal);
    QObject::connect(grid, &DataGrid::titleClicked, grid,
                     [&side, grid](int column, const QString&) {
                         guarded([&] { side.sortByColumn(column); }, grid);
                     });
    return grid;
}

}  // namespace velmara
