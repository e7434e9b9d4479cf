// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/import_preview_dialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "common/interaction.h"
#include "common/ui/guard.h"
#include "ledger/statement_values.h"
#include "ledger/ui/import_choices.h"
#include "store/database.h"

namespace velmara {

// The lines of the preview, one row each.
class PreviewModel : public QAbstractTableModel {
  public:
    // Count is the number of columns, not a column. The header titles and the column widths are
    // both indexed in this order.
    enum Column { Include, Line, Date, Sum, Kind, Target, Status, Description, Count };

    PreviewModel(const Database& db, StatementPreview& preview, QObject* parent)
        : QAbstractTableModel(parent), db_(db), preview_(preview) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: any valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(preview_.lines().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : Count;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // One title per column, indexed by section, eight in all to match Count.
        static const char16_t* titles[] = {u"",          u"Строка",  u"Дата",
                                           u"Сумма",     u"Вид",     u"Категория / источник",
                                           u"Состояние", u"Описание"};
        return QString::fromUtf16(titles[section]);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Error lines get no check box, so the view cannot include them.
        if (index.column() == Include && line(index).status != LineStatus::Error) {
            f |= Qt::ItemIsUserCheckable;
        }
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const PreviewLine& p = line(index);
        const bool error = p.status == LineStatus::Error;
        // The check state is given only for lines that are not errors, so error rows show no box
        // at all.
        if (role == Qt::CheckStateRole && index.column() == Include && !error) {
            return p.included ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::BackgroundRole) {
            // Error rows and likely duplicates each get their own background color. New lines keep
            // the view's default background.
            if (error) return QColor(0xF8, 0xD0, 0xD0);
            if (p.status == LineStatus::Duplicate) return QColor(0xFF, 0xF2, 0xC0);
            return {};
        }
        // An included line with no category shows its Target text in red. These are the lines
        // selectWithoutTarget picks out.
        if (role == Qt::ForegroundRole && index.column() == Target && p.included && p.cat == 0) {
            return QColor(Qt::red);
        }
        if (role == Qt::TextAlignmentRole && index.column() == Sum) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case Line:
                return p.source.line;
            case Date:
                return error ? QString() : statementDateText(p.source.date);
            case Sum:
                return error ? QString() : statementSumText(p.source.sum);
            case Kind:
                if (error) return QString();
                return p.kind == Ledger::Expenses ? QStringLiteral("Расход")
                                                  : QStringLiteral("Доход");
            case Target: {
                if (error) return QString();
                const QString t = previewTargetText(db_, p);
                // An empty target text is shown as "не выбрана" so the cell is never blank.
                return t.isEmpty() ? QStringLiteral("не выбрана") : t;
            }
            case Status:
                switch (p.status) {
                    case LineStatus::New:
                        return QStringLiteral("Новая");
                    case LineStatus::Duplicate:
                        return QStringLiteral("Вероятный дубликат: ") + p.note;
                    case LineStatus::Error:
                        return QStringLiteral("Ошибка в строке %1: %2")
                            .arg(p.source.line)
                            .arg(p.note);
                }
                // A status not handled above falls through to an empty value.
                break;
            case Description:
                return p.source.description;
        }
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != Include) return false;
        // Only Qt::Checked includes the line; any other value excludes it.
        preview_.setIncluded(static_cast<size_t>(index.row()),
                             value.toInt() == static_cast<int>(Qt::Checked));
        // The whole row is reported as changed, since inclusion also affects the red Target text.
        // The dataChanged signal also refreshes the summary.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), Count - 1));
        return true;
    }
    // The rows changed (their category or inclusion) are drawn anew, in one
    // signal: a category given to 10,000 selected lines is one summary.
    void changed(const std::vector<size_t>& rows) {
        if (rows.empty()) return;
        // A single range from the lowest to the highest row is reported, so unchanged rows in
        // between are redrawn too. For example, rows 3 and 900 give one signal covering rows 3 to
        // 900.
        const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
        emit dataChanged(index(static_cast<int>(*low), 0),
                         index(static_cast<int>(*high), Count - 1));
    }
    void reset() {
        // Views drop everything they hold and read every line from preview_ again.
        beginResetModel();
        endResetModel();
    }

  private:
    const PreviewLine& line(const QModelIndex& i) const {
        // No bounds check is made: the index must refer to an existing line.
        return preview_.lines()[static_cast<size_t>(i.row())];
    }
    const Database& db_;
    StatementPreview& preview_;
};

// preview_ is built from the request's statement and account before any control exists, because
// the account list and the warnings read from it.
TfmImportPreview::TfmImportPreview(Database& db, UserInteraction& ui,
                                   const StatementPreviewRequest& request, QWidget* parent,
                                   const AccountMarks* marks)
    : QDialog(parent), db_(db), ui_(ui), preview_(db, request.statement, request.account) {
    setObjectName(QLatin1String(StatementPreviewRequest::dialogClass));
    setWindowTitle(QStringLiteral("Импорт выписки \"%1\"").arg(request.fileName));

    // ---- the account
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("cbAccount"));
    // Each item reads "name, unit (user)" with the account Code as data. The unit part is left out
    // when it is empty.
    for (const ImportAccount& a : StatementPreview::accounts(db, marks)) {
        QString text = a.name;
        if (!a.unit.isEmpty()) text += QStringLiteral(", ") + a.unit;
        account_->addItem(QStringLiteral("%1 (%2)").arg(text, a.userName), a.code);
    }
    // Shows the account preview_ chose, or the first account when that Code is not listed.
    selectCode(account_, preview_.account());
    auto* accountLabel = new QLabel(QStringLiteral("Счет выписки:"), this);
    accountLabel->setBuddy(account_);
    auto* warnings = new QLabel(preview_.warnings().join(QLatin1Char('\n')), this);
    warnings->setObjectName(QStringLiteral("lWarnings"));
    warnings->setWordWrap(true);
    warnings->setStyleSheet(QStringLiteral("color: #a00000"));
    // The warnings label is hidden when there are no warnings, so it takes no space.
    warnings->setVisible(!preview_.warnings().isEmpty());

    // ---- the lines
    model_ = new PreviewModel(db, preview_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdImport"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // One width per column, eight values to match PreviewModel::Count.
    const int widths[] = {28, 60, 85, 100, 70, 220, 260, 320};
    for (int c = 0; c < PreviewModel::Count; ++c)
        grid_->setColumnWidth(c, widths[c]);
    grid_->horizontalHeader()->setStretchLastSection(true);

    // ---- the category of the selected lines
    catLabel_ = new QLabel(QStringLiteral("Категория:"), this);
    cat_ = new QComboBox(this);
    cat_->setObjectName(QStringLiteral("cbCat"));
    cat_->setMinimumWidth(200);
    catLabel_->setBuddy(cat_);
    auto* uncatLabel = new QLabel(QStringLiteral("Подкатегория:"), this);
    uncat_ = new QComboBox(this);
    uncat_->setObjectName(QStringLiteral("cbUnCat"));
    uncat_->setMinimumWidth(200);
    uncatLabel->setBuddy(uncat_);
    auto* include = new QPushButton(QStringLiteral("Включить"), this);
    include->setObjectName(QStringLiteral("bInclude"));
    auto* exclude = new QPushButton(QStringLiteral("Исключить"), this);
    exclude->setObjectName(QStringLiteral("bExclude"));
    auto* without = new QPushButton(QStringLiteral("Без категории"), this);
    without->setObjectName(QStringLiteral("bWithoutCategory"));
    without->setToolTip(QStringLiteral("Выделить включенные операции без категории"));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lSummary"));
    summary_->setWordWrap(true);
    auto* book = new QPushButton(QStringLiteral("Записать"), this);
    book->setObjectName(QStringLiteral("bOK"));
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    QPushButton* columns = nullptr;
    // The column layout can be changed only for CSV statements.
    if (request.csvColumns) {
        columns = new QPushButton(QStringLiteral("Столбцы…"), this);
        columns->setObjectName(QStringLiteral("bColumns"));
    }
    // Enter must not book a statement by accident: no button is the default.
    for (QPushButton* b : {book, cancel, include, exclude, without}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(accountLabel);
    top->addWidget(account_, 1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(catLabel_);
    choice->addWidget(cat_, 1);
    choice->addWidget(uncatLabel);
    choice->addWidget(uncat_, 1);
    choice->addSpacing(12);
    choice->addWidget(include);
    choice->addWidget(exclude);
    choice->addWidget(without);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    if (columns) {
        columns->setAutoDefault(false);
        bottom->addWidget(columns);
    }
    bottom->addWidget(book);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(warnings);
    layout->addWidget(grid_, 1);
    layout->addLayout(choice);
    layout->addLayout(bottom);
    resize(1100, 640);

    // Clearing the combo reports index -1, which is ignored. Changing the account resets the whole
    // model, because setAccount works on preview_ as a whole.
    connect(account_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        guarded(
            [&] {
                preview_.setAccount(account_->itemData(index).toInt());
                model_->reset();
                showSummary();
            },
            this);
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });
    // Any dataChanged from the model, whether from a check box or from changed(), refreshes the
    // summary.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { showSummary(); });
    // A category choice also picks a default subcategory, while a subcategory choice changes only
    // that. Both are skipped while showCurrent refills the combos.
    connect(cat_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_) applyTarget(false);
    });
    connect(uncat_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_) applyTarget(true);
    });
    connect(include, &QPushButton::clicked, this, [this] { includeSelected(true); });
    connect(exclude, &QPushButton::clicked, this, [this] { includeSelected(false); });
    connect(without, &QPushButton::clicked, this, [this] { selectWithoutTarget(); });
    connect(book, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    if (columns) {
        connect(columns, &QPushButton::clicked, this, [this] {
            // The account and the edited lines go into the result, so the caller can reopen the
            // column dialog and keep them.
            answer_ = StatementPreviewResult{StatementPreviewResult::Action::ChangeColumns,
                                             preview_.account(), preview_.lines()};
            QDialog::accept();
        });
    }
    // Making row 0 current lets the combos show the first line. showCurrent is also called
    // directly, so an empty grid still disables them.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, PreviewModel::Line));
    showCurrent();
    showSummary();
}

// The std::set returns rows sorted and without repeats. When nothing is selected, the current row
// is used instead.
std::vector<size_t> TfmImportPreview::selectedLines() const {
    std::set<size_t> rows;
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows())
        rows.insert(static_cast<size_t>(i.row()));
    if (rows.empty() && grid_->currentIndex().isValid()) {
        rows.insert(static_cast<size_t>(grid_->currentIndex().row()));
    }
    return {rows.begin(), rows.end()};
}

// The category combo is refilled only when the kind of the current line changes, not for every
// row. Its label switches between category and income source.
void TfmImportPreview::showCurrent() {
    const QModelIndex current = grid_->currentIndex();
    const PreviewLine* p =
        current.isValid() ? &preview_.lines()[static_cast<size_t>(current.row())] : nullptr;
    const bool usable = p && p->status != LineStatus::Error;
    showing_ = true;
    if (usable && shownKind_ != p->kind) {
        fillTargetChoice(cat_, db_, p->kind, true);
        shownKind_ = p->kind;
        catLabel_->setText(p->kind == Ledger::Expenses ? QStringLiteral("Категория:")
                                                       : QStringLiteral("Источник дохода:"));
    }
    if (usable) {
        selectCode(cat_, p->cat);
        // Income lines pass 0, so the subcategory combo holds only "—".
        fillSubcategoryChoice(uncat_, db_, p->kind == Ledger::Expenses ? p->cat : 0);
        selectCode(uncat_, p->uncat);
    }
    // For an error line or no current line the combos are disabled, but they keep their last
    // contents.
    cat_->setEnabled(usable);
    uncat_->setEnabled(usable && p->kind == Ledger::Expenses && p->cat != 0);
    showing_ = false;
}

void TfmImportPreview::applyTarget(bool subcategoryOnly) {
    // Nothing is applied until a usable line has set shownKind_.
    if (!shownKind_) return;
    const int cat = cat_->currentData().toInt();
    int uncat = 0;
    if (*shownKind_ == Ledger::Expenses && cat != 0) {
        if (subcategoryOnly) {
            uncat = uncat_->currentData().toInt();
        } else {
            // Choosing a category puts its default subcategory in place. showing_ keeps the refill
            // of uncat_ from calling applyTarget(true) again.
            uncat = StatementPreview::defaultSubcategory(db_, cat);
            showing_ = true;
            fillSubcategoryChoice(uncat_, db_, cat);
            selectCode(uncat_, uncat);
            showing_ = false;
        }
    }
    std::vector<size_t> rows;
    // Error lines and lines of the other kind are skipped. With expenses and income selected while
    // expense categories are shown, only the expense lines get the target.
    for (size_t i : selectedLines()) {
        const PreviewLine& p = preview_.lines()[i];
        if (p.status == LineStatus::Error || p.kind != *shownKind_) continue;
        preview_.setTarget(i, cat, uncat);
        rows.push_back(i);
    }
    uncat_->setEnabled(*shownKind_ == Ledger::Expenses && cat != 0);
    model_->changed(rows);
}

void TfmImportPreview::includeSelected(bool on) {
    const std::vector<size_t> rows = selectedLines();
    // Every selected line is passed on, error lines included, and one changed() call redraws them
    // all.
    for (size_t i : rows)
        preview_.setIncluded(i, on);
    model_->changed(rows);
}

void TfmImportPreview::selectWithoutTarget() {
    QItemSelection selection;
    // The first included line without a category becomes current, so the combos show it.
    int first = -1;
    for (size_t i = 0; i < preview_.lines().size(); ++i) {
        const PreviewLine& p = preview_.lines()[i];
        if (!p.included || p.cat != 0) continue;
        const int row = static_cast<int>(i);
        if (first < 0) first = row;
        selection.select(model_->index(row, 0), model_->index(row, PreviewModel::Count - 1));
    }
    // When no line matches, the selection and the current row stay as they were.
    if (first < 0) return;
    // NoUpdate moves the current row without touching the selection. ClearAndSelect then replaces
    // the selection with the matching rows.
    grid_->selectionModel()->setCurrentIndex(model_->index(first, PreviewModel::Line),
                                             QItemSelectionModel::NoUpdate);
    grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    showCurrent();
}

void TfmImportPreview::showSummary() {
    // Run through guarded so a failure while building the summary text is handled there and does
    // not escape the signal.
    guarded([&] { summary_->setText(previewSummaryText(preview_.summary())); }, this);
}

void TfmImportPreview::confirm() {
    // A non-empty problem() blocks booking: the message is shown and the dialog stays open.
    const QString problem = preview_.problem();
    if (!problem.isEmpty()) {
        ui_.message(problem, QStringLiteral("Ошибка"), MessageKind::Error);
        return;
    }
    // The lines are placed in the result together with the chosen account for booking.
    answer_ = StatementPreviewResult{StatementPreviewResult::Action::Book, preview_.account(),
                                     preview_.lines()};
    QDialog::accept();
}

void TfmImportPreview::reject() {
    // Cleared so that answer() is empty after a cancel.
    answer_.reset();
    QDialog::reject();
}

}  // namespace velmara
