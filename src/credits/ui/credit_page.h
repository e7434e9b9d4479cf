// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Кредит/Долги" (tsCredit): the credits and debts of the family
// with their repayments, and the money lent to others.
//
// Top left the credit list (grdCredit) with its user choice, the boxes
// "По всем пользователям" and "Скрыть погашенные", find, "<->", its record
// bar and the status line pcr; top right the repayments of the current
// credit (DBGrid1) with their total; below the debtor list (grdDolg) with
// "<дать в долг>" and "<вернули долг>".
//
// The page owns one view per list: the credit view's filter follows the two
// boxes and the current user, the repayment view shows the repayments of the
// credit current in the credit view, the debtor view shows every loan. The
// rules (credits/credits.h, repayments.h, loans.h) get the current records
// by Code and commit their changes; the views follow after each commit.
#pragma once

#include <functional>
#include <optional>

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "store/table_view.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmara {

class DataGrid;
class DBNavigator;
class TableModel;

class CreditPage : public Page {
    Q_OBJECT

  public:
    explicit CreditPage(const PageServices& s, QWidget* parent = nullptr);

    void entered() override;
    void started() override;
    // Makes the credit or debt `code` current, first widening the list's
    // filter when it hides that record.
    void showCode(int code) override;

    TableView& creditView() { return credits_; }
    TableView& repaymentView() { return repayments_; }
    TableView& loanView() { return loans_; }

  private:
    void buildCreditGroup(QWidget* box);
    void buildRepaymentGroup(QWidget* box);
    void buildLoanGroup(QWidget* box);
    // The credit list's filter from the options and the current user, then
    // its last record.
    void applyFilter();
    // The current credit changed: the status line, its repayments and their
    // total.
    void selectCredit();
    void showTotal();
    void showRecord(TableView& view, std::optional<int32_t> code);
    void fillUsers();
    void showCurrentUser();
    void sortBy(TableView& view, const QString& field);
    void run(const std::function<void()>& rule);

    Database& db_;
    UserInteraction& ui_;
    const Clock& clock_;
    std::function<void(int)> runHelp_;
    const Formats& formats_;
    Options& options_;
    CurrentUser& currentUser_;
    TableView credits_;
    TableView repayments_;
    TableView loans_;
    TableView users_;  // tells when the names of the user choice change
    QComboBox* userChoice_ = nullptr;
    QCheckBox* cbAllCredit_ = nullptr;
    // What the list shows. The options hold the person's choice; showCode
    // may widen the list beyond it for the run without changing it.
    bool shownAll_ = true, shownNoCredit_ = false;
    QCheckBox* cbNoCredit_ = nullptr;
    DataGrid* grdCredit_ = nullptr;
    TableModel* creditModel_ = nullptr;
    QLabel* pcr_ = nullptr;
    DataGrid* DBGrid1_ = nullptr;
    TableModel* repaymentModel_ = nullptr;
    QLabel* pCrListSum_ = nullptr;
    DataGrid* grdDolg_ = nullptr;
    TableModel* loanModel_ = nullptr;
    bool showing_ = false;  // the controls are being set from the data
};

}  // namespace velmara
