// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velmara {

namespace {

// Paints a row's own background also when it is selected, with the row's text
// colour in bold and a frame around the current cell, so category colours stay
// visible and the text readable on them.
class RowColorDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool keep = index.data(TableModel::KeepWhenSelectedRole).toBool();
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (!keep || !bg.isValid() || !(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        p->save();
        p->fillRect(o.rect, bg.value<QColor>());
        const QVariant fg = index.data(Qt::ForegroundRole);
        const QColor ink = fg.isValid() ? fg.value<QColor>() : QColor(Qt::black);
        p->setPen(ink);
        QFont f = o.font;
        f.setBold(true);
        p->setFont(f);
        const QRect text = o.rect.adjusted(2, 0, -2, 0);
        p->drawText(text, static_cast<int>(o.displayAlignment),
                    o.fontMetrics.elidedText(o.text, Qt::ElideRight, text.width()));
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(ink, 1, Qt::DotLine));
            p->drawRect(o.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }
};

}  // namespace

DataGrid::DataGrid(const QString& objectName, QWidget* parent) : QTableView(parent) {
    setObjectName(objectName);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(true);
    setItemDelegate(new RowColorDelegate(this));
    setEditable(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!model_) return;
        emit titleClicked(section,
                          model_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString());
    });
}

void DataGrid::bind(TableModel* model) {
    model_ = model;
    setModel(model);
    applyColumnWidths();
    connect(&model->view(), &TableView::currentChanged, this, [this](int) { followTable(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followTable(); });
    followTable();
}

void DataGrid::setEditable(bool editable) {
    setEditTriggers(editable
                        ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                        : QAbstractItemView::NoEditTriggers);
}

void DataGrid::applyColumnWidths() {
    if (!model_) return;
    const auto& cols = model_->columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        setColumnWidth(i, cols[i].width);
}

void DataGrid::followTable() {
    if (!model_ || syncing_) return;
    syncing_ = true;
    const int idx = model_->view().currentIndex();
    if (idx >= 0 && idx < model_->rowCount()) {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = model_->index(idx, col);
        // A record that stays current keeps the place the person scrolled
        // to, also when rows came or went around it; another one current is
        // brought into sight.
        const std::optional<int32_t> code = model_->view().currentCode();
        const bool moved = currentIndex() != target || !code || code != followedCode_;
        if (currentIndex() != target) {
            selectionModel()->setCurrentIndex(
                target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        if (moved) scrollTo(target);
        followedCode_ = code;
    } else {
        selectionModel()->clearCurrentIndex();
        followedCode_.reset();
    }
    syncing_ = false;
}

void DataGrid::finishEditing(bool keep) {
    if (state() != QAbstractItemView::EditingState) return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) editor = QApplication::focusWidget();
    if (!editor) return;
    if (keep) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    } else {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!model_ || syncing_ || !current.isValid() || model_->changingRows()) return;
    if (current.row() == model_->view().currentIndex()) return;
    syncing_ = true;
    model_->view().setCurrentIndex(current.row());
    followedCode_ = model_->view().currentCode();
    syncing_ = false;
}

}  // namespace velmara
