// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace velmara {

namespace {

// Paints a row's own background also when it is selected, with the row's
// text colour, so category colours stay visible and the text readable on
// them. The current row is marked whatever the colours and whether the grid
// has the focus or not: a frame around the whole row and a marker at the
// start of its first column.
class RowColorDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool current =
            view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
        QStyleOptionViewItem o(option);
        if (current && index.column() == 0) o.rect.setLeft(o.rect.left() + markerWidth(o));
        paintCell(p, o, index);
        if (current && view) paintCurrentMark(p, option, index, *view);
    }

    static int markerWidth(const QStyleOptionViewItem& o) { return o.fontMetrics.height() / 2 + 6; }

  private:
    void paintCell(QPainter* p, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const {
        const bool keep = index.data(TableModel::KeepWhenSelectedRole).toBool();
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (!keep || !bg.isValid() || !(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.rect = option.rect;
        p->save();
        p->fillRect(o.rect, bg.value<QColor>());
        const QVariant fg = index.data(Qt::ForegroundRole);
        p->setPen(fg.isValid() ? fg.value<QColor>() : QColor(Qt::black));
        // The row's own font: only what the list draws bold (a debt, the
        // default account) is bold, chosen or not.
        p->setFont(o.font);
        const QRect text = o.rect.adjusted(2, 0, -2, 0);
        p->drawText(text, static_cast<int>(o.displayAlignment),
                    o.fontMetrics.elidedText(o.text, Qt::ElideRight, text.width()));
        p->restore();
    }

    static void paintCurrentMark(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, const QAbstractItemView& view) {
        const QRect r = option.rect;
        const QVariant bg = index.data(Qt::BackgroundRole);
        const QVariant fg = index.data(Qt::ForegroundRole);
        // Dark on a light row, light on a dark one, like the row's text.
        QColor ink = fg.isValid() ? fg.value<QColor>() : view.palette().color(QPalette::Text);
        if (!bg.isValid()) ink = view.palette().color(QPalette::Text);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(ink);
        p->drawRect(r.left(), r.top(), r.width(), 2);
        p->drawRect(r.left(), r.bottom() - 1, r.width(), 2);
        if (index.column() == 0) {
            p->drawRect(r.left(), r.top(), 2, r.height());
            const int w = markerWidth(option);
            const QRect m(r.left() + 2, r.top(), w - 2, r.height());
            // The marker stands on the row's own colour, chosen or not.
            p->fillRect(m.adjusted(0, 2, 0, -2),
                        bg.isValid() ? bg.value<QColor>() : view.palette().color(QPalette::Base));
            const int h = std::min(m.height() - 6, w - 4);
            const int x = m.left() + 2;
            const int y = m.center().y();
            p->setBrush(ink);
            p->setRenderHint(QPainter::Antialiasing, true);
            const QPointF tri[] = {QPointF(x, y - h / 2.0), QPointF(x + h / 2.0 + 1, y),
                                   QPointF(x, y + h / 2.0)};
            p->drawPolygon(tri, 3);
            p->setRenderHint(QPainter::Antialiasing, false);
        }
        const int last = view.model() ? view.model()->columnCount() - 1 : 0;
        if (index.column() == last) p->drawRect(r.right() - 1, r.top(), 2, r.height());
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
    // One stop of the window's Tab order, unless told to walk its cells.
    setTabKeyNavigation(false);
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

void DataGrid::keyPressEvent(QKeyEvent* e) {
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (tab && (e->modifiers() & Qt::ControlModifier)) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DataGrid::focusInEvent(QFocusEvent* e) {
    // Qt makes the first row current when a grid without one gets the focus;
    // coming by keyboard to a list must not choose anything.
    const bool was = syncing_;
    syncing_ = true;
    QTableView::focusInEvent(e);
    syncing_ = was;
    if (model_ && model_->view().currentIndex() < 0 && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The mark of the current row spans the whole row.
    viewport()->update();
    if (!model_ || syncing_ || !current.isValid() || model_->changingRows()) return;
    if (current.row() == model_->view().currentIndex()) return;
    syncing_ = true;
    model_->view().setCurrentIndex(current.row());
    followedCode_ = model_->view().currentCode();
    syncing_ = false;
}

}  // namespace velmara
