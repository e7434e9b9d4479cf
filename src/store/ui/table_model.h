// SPDX-License-Identifier: GPL-3.0-or-later
// A grid model over a TableView: row i of the grid is record i of the view,
// read on demand (no record is ever copied into the grid). The view is owned
// by the page or dialog that shows it and must outlive the model.
//
// Columns are described by functions of the record; editable columns hand
// the typed text to a rule that decides whether to take it. The model follows
// the view's notifications row by row (a record inserted, removed or changed
// in place), so that a grid keeps its selection and scroll position, and
// resets only when the view's whole content was replaced.
//
// The model keeps the count of rows its grid was last told of: between a
// change of the view and its notification the grid still sees the old
// count, as Qt's models require.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>
#include <vector>

#include "store/table.h"

namespace velmara {

struct GridColumn {
    QString title;
    std::function<QString(Row)> text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 100;
    // In-place editing: the rule for a typed text (returns whether it was
    // taken). Null for read-only columns.
    std::function<bool(Row, const QString&)> setText;
    // A check box column: its state, and the rule for a click.
    std::function<bool(Row)> checked;
    std::function<void(Row, bool)> setChecked;

    // A read-only text column.
    static GridColumn shown(const QString& title, std::function<QString(Row)> text, int width,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        GridColumn c;
        c.title = title;
        c.text = std::move(text);
        c.width = width;
        c.alignment = alignment;
        return c;
    }
};

// How a row is drawn. `keepWhenSelected`: the background is painted also on
// the selected row (category colours), so the selection shows only as a frame.
// On a row with a background, black text (or none given) is the plain text
// colour: it is drawn black or white, whichever reads on that background;
// other text colours (the grey of inactive accounts) are kept as given.
struct RowStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    bool bold = false;
    bool keepWhenSelected = false;
};

// Black or white, whichever contrasts more with `background` (by its
// relative luminance): dark category colours get white text.
QColor readableTextOn(const QColor& background);

class TableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int KeepWhenSelectedRole = Qt::UserRole + 1;

    TableModel(TableView& view, std::vector<GridColumn> columns, QObject* parent = nullptr);

    TableView& view() const { return view_; }
    Table& table() const { return view_.table(); }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setRowStyle(std::function<RowStyle(Row, int)> style) { style_ = std::move(style); }
    void setEditable(bool editable) { editable_ = editable; }
    // The colour of the column titles (the grid's usual one when not set).
    void setTitleColor(const QColor& c) { titleColor_ = c; }
    // Re-reads everything (after a change of the drawing options).
    void refresh();
    // Rows are being inserted, removed or reset: a grid's current row moves
    // with them on its own then, which is no choice of the person's.
    bool changingRows() const { return changingRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    TableView& view_;
    int rows_ = 0;  // the rows the grid was told of
    bool changingRows_ = false;
    std::vector<GridColumn> columns_;
    std::function<RowStyle(Row, int)> style_;
    bool editable_ = true;
    std::optional<QColor> titleColor_;
};

}  // namespace velmara
