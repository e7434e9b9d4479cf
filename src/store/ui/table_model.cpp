// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/table_model.h"

#include <cmath>

#include "common/ui/guard.h"

namespace velmara {

namespace {

// The sRGB channel in linear light, as the relative luminance needs it.
double linear(double channel) {
    // The linear segment holds below 0.04045; above it, 0.5 becomes ((0.5+0.055)/1.055)^2.4 ≈
    // 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

QColor readableTextOn(const QColor& background) {
    const QColor c = background.toRgb();
    const double luminance =
        0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against white (L = 1) and
    // black (L = 0); the larger one wins.
    const double withWhite = 1.05 / (luminance + 0.05);
    // Example: navy (0,0,128) has L ≈ 0.0722·0.216 ≈ 0.016, giving about 16 with white against 1.3
    // with black, so white. Mid grey (128,128,128) has L ≈ 0.216, giving 3.9 against 5.3, so
    // black. The switch happens near L ≈ 0.18.
    const double withBlack = (luminance + 0.05) / 0.05;
    return withWhite > withBlack ? QColor(Qt::white) : QColor(Qt::black);
}

// `rows_` starts at the view's count and then moves by one inside each begin/end pair, so the grid
// never sees a count the model has not announced.
TableModel::TableModel(TableView& view, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), view_(view), rows_(view.count()), columns_(std::move(columns)) {
    connect(&view_, &TableView::contentReset, this, [this] { refresh(); });
    connect(&view_, &TableView::rowsRemoved, this, [this](int row) {
        // A row outside what the grid was told of means grid and view disagree, so the model
        // resets instead of announcing an impossible removal. `changingRows_` keeps DataGrid from
        // treating the shifted current row as the person's choice.
        if (row < 0 || row >= rows_) return refresh();
        changingRows_ = true;
        beginRemoveRows(QModelIndex(), row, row);
        --rows_;
        endRemoveRows();
        changingRows_ = false;
    });
    connect(&view_, &TableView::rowsInserted, this, [this](int row) {
        // `row == rows_` is allowed: that is an append after the last row.
        if (row < 0 || row > rows_) return refresh();
        changingRows_ = true;
        beginInsertRows(QModelIndex(), row, row);
        ++rows_;
        endInsertRows();
        changingRows_ = false;
    });
    // Resets only when the counts differ; when they already match, selection and scroll stay as
    // they are.
    connect(&view_, &TableView::shownChanged, this, [this] {
        // The view and the grid must agree once a change was told whole.
        if (rows_ != view_.count()) refresh();
    });
    // The whole row is redrawn, every column, since any column may read the changed fields. Rows
    // the grid does not know are ignored.
    connect(&view_, &TableView::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

// The `changingRows_` flag covers the reset, so the grid's current row, cleared or moved by Qt, is
// not written back into the view.
void TableModel::refresh() {
    changingRows_ = true;
    beginResetModel();
    rows_ = view_.count();
    endResetModel();
    changingRows_ = false;
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // The view can already be shorter than `rows_` between a change and its notification; those
    // rows answer nothing instead of reading past the view.
    if (!index.isValid() || index.row() >= view_.count()) return {};
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    const Row r = view_.rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A check box column shows no text. A text column without a reader shows an empty
            // string.
            return c.checked ? QVariant() : QVariant(c.text ? c.text(r) : QString());
        case Qt::CheckStateRole:
            if (!c.checked) return {};
            return c.checked(r) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.alignment);
        default:
            break;
    }
    // Only the remaining roles need the row style; with no style set they all fall back to the
    // grid's defaults.
    if (!style_) return {};
    const RowStyle st = style_(r, index.row());
    switch (role) {
        case Qt::BackgroundRole:
            return st.background ? QVariant(*st.background) : QVariant();
        case Qt::ForegroundRole:
            // Black, or no colour at all, on a coloured row becomes black or white by contrast;
            // for example, black on navy becomes white. Any other colour is kept as given.
            if (st.background && (!st.foreground || *st.foreground == QColor(Qt::black)))
                return readableTextOn(*st.background);
            return st.foreground ? QVariant(*st.foreground) : QVariant();
        case Qt::FontRole:
            if (st.bold) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case KeepWhenSelectedRole:
            return st.keepWhenSelected;
        default:
            return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && section >= 0 && section < static_cast<int>(columns_.size())) {
        // The title colour applies only once it is set; otherwise, and for vertical headers, the
        // base class answers.
        if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
        if (role == Qt::ForegroundRole && titleColor_) return *titleColor_;
    }
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // With `editable_` off, no cell becomes editable or checkable, even in columns that have
    // setters.
    if (!index.isValid() || !editable_) return f;
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    if (c.setText) f |= Qt::ItemIsEditable;
    if (c.setChecked) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= view_.count()) return false;
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    const Row r = view_.rowAt(index.row());
    bool taken = false;
    if (role == Qt::EditRole && c.setText) {
        // For text, "taken" is whatever the rule returns. For a check box it is what `guarded`
        // returns, since `setChecked` itself returns nothing. No dataChanged is emitted here.
        guarded([&] { taken = c.setText(r, value.toString()); });
    } else if (role == Qt::CheckStateRole && c.setChecked) {
        taken = guarded([&] { c.setChecked(r, value.toInt() == Qt::Checked); });
    }
    return taken;
}

}  // namespace velmara
