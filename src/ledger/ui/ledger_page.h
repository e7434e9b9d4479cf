// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages "Расход" and "Приход" share: the list of records of one
// ledger with its user choice, month and year, the two filter boxes, the
// month total, the add / edit / delete buttons, finding by note, the
// navigator, the grid (category or source colours, order by column title)
// and the export of the shown list from the grid's context menu.
//
// The two pages differ only in the names of their controls, the columns of
// their grids and a few captions; each page hands those in as a
// LedgerPageLook.
//
// The page owns its view of the list's table: the filter from its month and
// user boxes, the order chosen by a column title (file order, or date order
// after the first start moved the sample records to today), and the current
// record, which the rules are handed by its Code.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "ledger/records.h"
#include "store/table_view.h"
#include "store/ui/table_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;

namespace velmara {

class DataGrid;
class DBNavigator;

struct LedgerPageLook {
    QString page;         // "tsList"
    QString userChoice;   // "DBLookupComboBox2"
    QString year, month;  // "seYearOut", "seMonthOut"
    QString byMonth;      // "cbOutListFilter"
    QString allUsers;     // "cbOutListAll"
    QString allUsersCaption;
    QString total;  // "SpeedButton52"
    QString totalHint;
    QString totalLabel, totalValue;  // "lMiniRash", "lRepR"
    QString find;                    // "SpeedButton17"
    QString refresh;                 // "SpeedButton14"; empty when the page has none
    QString tips;                    // "SpeedButton47"; empty when the page has none
    QString help;                    // "SpeedButton22"
    int helpIndex = 0;               // its help page (common/help_topics.h)
    QString add, addHint;            // "sbRAdd"
    QString remove;                  // "SpeedButton54"
    QString edit;                    // "sbREdit"
    QString navigator;               // "DBNavigator7"
    QString grid;                    // "grdOutData"
    QString menu, exportItem;        // "pumRExport", "mnRashExport"
    std::vector<GridColumn> columns;
    // The column that narrows first when the list is too narrow for all of
    // them (the note), so that the sum on the right stays in sight.
    int givesWay = -1;
    // The colour of a record's category or source (0x00BBGGRR), if any.
    std::function<std::optional<uint32_t>(Row)> color;
};

// The columns of the ledger grids: a lookup field shown as text, the date,
// the note and the sum (right-aligned) of a record.
GridColumn lookupColumn(Database& db, TableId id, int lookupIndex, const QString& title, int width);
GridColumn dateColumn(const Formats& formats, Table& t, int field, const QString& title, int width);
GridColumn noteColumn(Table& t, int field, const QString& title, int width);
GridColumn sumColumn(const Formats& formats, Table& t, int field, const QString& title, int width);

class LedgerPage : public Page {
    Q_OBJECT

  public:
    void entered() override;
    void started() override;

    Ledger ledger() const { return ledger_; }
    TableView& view() { return view_; }
    DataGrid* grid() const { return grid_; }
    TableModel* model() const { return model_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    LedgerPage(const PageServices& s, Ledger l, LedgerPageLook look, std::span<int> columnWidths,
               QWidget* parent);

  private:
    // The filter from the options and the current user, then the list's end.
    void applyFilter();
    // After a rule changed records: the record with `code` becomes current.
    void showRecord(std::optional<int32_t> code);
    void fillUsers();
    void showCurrentUser();
    void showChoices();
    void showTotal();
    void applyColumnWidths();
    // The person's widths, the note narrowed as far as the list needs.
    void fitColumns();
    void sortByTitle(const QString& title);
    // Runs a rule of the page; an unexpected error is reported and the page
    // goes on.
    void run(const std::function<void()>& rule);

    Database& db_;
    UserInteraction& ui_;
    const Formats& formats_;
    const Clock& clock_;
    Options& options_;
    QString programPath_;
    CurrentUser& currentUser_;
    Ledger ledger_;
    TableView view_;
    TableView usersView_;  // tells when the names of the user choice change
    LedgerPageLook look_;
    std::span<int> widths_;
    bool fitting_ = false;  // the columns are resized by fitColumns, not by the person
    TableModel* model_ = nullptr;
    DataGrid* grid_ = nullptr;
    DBNavigator* navigator_ = nullptr;
    QComboBox* users_ = nullptr;
    QSpinBox* year_ = nullptr;
    QSpinBox* month_ = nullptr;
    QCheckBox* byMonth_ = nullptr;
    QCheckBox* allUsers_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* totalValue_ = nullptr;
    QMenu* menu_ = nullptr;
    bool showing_ = false;  // the controls are being set from the data
};

}  // namespace velmara
