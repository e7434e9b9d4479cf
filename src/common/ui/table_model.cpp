/*
 * Presents a Table as a Qt item model whose columns are described by GridColumn callbacks: the
 * text and checked getters feed data(), and the setText and setChecked setters feed flags() and
 * setData(). The model keeps no copy of the rows; every call reads through table_ by row index.
 * The table's contentReset and rowChanged signals become a model reset and a one-row dataChanged.
 * An optional style_ callback adds colours, a bold font and KeepWhenSelectedRole per row, and
 * editable_ decides whether any cell can be edited at all.
 */
#include "common/ui/table_model.h"

#include "common/ui/guard.h"

namespace velmara {

TableModel::TableModel(Table& table, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
    // A reset with nothing in between makes views drop all rows, since their count may have
    // changed.
    connect(&table_, &Table::contentReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&table_, &Table::rowChanged, this, [this](int row) {
        // A row outside the current count is ignored, so no invalid index is emitted.
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

// For changes the table does not signal.
void TableModel::refresh() {
    beginResetModel();
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.count();
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // A row past the table's current count yields an empty value rather than reading a missing
    // row.
    if (!index.isValid() || index.row() >= table_.count()) return {};
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    const Row r = table_.rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A column with a checked getter shows no text, only its check box; one without a text
            // getter shows an empty string.
            return c.checked ? QVariant() : QVariant(c.text ? c.text(r) : QString());
        case Qt::CheckStateRole:
            if (!c.checked) return {};
            return c.checked(r) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.alignment);
        default:
            break;
    }
    // style_ is called only for the styling roles, once per such call, never for text or check
    // state.
    if (!style_) return {};
    const RowStyle st = style_(r, index.row());
    switch (role) {
        case Qt::BackgroundRole:
            return st.background ? QVariant(*st.background) : QVariant();
        case Qt::ForegroundRole:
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
        if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
        // The title colour applies only when titleColor_ is set; every other role falls through to
        // the base class.
        if (role == Qt::ForegroundRole && titleColor_) return *titleColor_;
    }
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without editable_ no cell is editable; otherwise each column's setters decide between
    // editable text and a check box.
    if (!index.isValid() || !editable_) return f;
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    if (c.setText) f |= Qt::ItemIsEditable;
    if (c.setChecked) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= table_.count()) return false;
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    const Row r = table_.rowAt(index.row());
    bool taken = false;
    // setText's own bool says whether the value was taken; for a check box, taken is what guarded
    // returns. False tells the view the edit was refused.
    if (role == Qt::EditRole && c.setText) {
        guarded([&] { taken = c.setText(r, value.toString()); });
    } else if (role == Qt::CheckStateRole && c.setChecked) {
        taken = guarded([&] { c.setChecked(r, value.toInt() == Qt::Checked); });
    }
    return taken;
}

}  // namespace velmara
