// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Отчеты" (tsMainRep): the choice of a report (cbRep, the
// chooser, the user, all users, the two dates), its run, and its two
// outputs on pcRep: the chart Rep (tsGraphic) and the text lines memoRep
// (tsText), with the chart's view buttons, saving, printing and clearing.
//
// The outputs keep the last report until the next run or "Очистить"; a run
// empties both before it asks anything. The page changes no table: the
// reports read their own walks. Its choices (title, all users, dates) go
// into the run's Options, which are written back at close.
#pragma once

#include <QStringList>

#include <functional>

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "reports/report.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QListWidget;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace velmara {

class ReportChart;

class ReportsPage : public Page {
    Q_OBJECT

  public:
    explicit ReportsPage(const PageServices& s, QWidget* parent = nullptr);
    void started() override;
    void entered() override;

    // bGetReport: runs the report whose title cbRep shows.
    void bGetReportClick();
    // N9 / SpeedButton38: the chooser; its title goes into cbRep (no run).
    void chooseReport();
    // mnRepSaveBMP: the chart as a JPEG picture.
    void saveChartPicture();
    // mnMemoSave: the text, one line each, UTF-8 with CR LF.
    void saveText();
    // N7 / sbRepPrint: the chart on a landscape page.
    void printChart();

    // How the printer is chosen: the print dialog (printers and PDF) unless
    // something else is given. Returns false when the person cancelled.
    using PrinterChoice = std::function<bool(QPrinter&)>;
    void setPrinterChoice(PrinterChoice choice) { choosePrinter_ = std::move(choice); }

    ReportChart* chart() const { return chart_; }
    QStringList textLines() const;

  private:
    void buildControls();
    void fillUsers();
    void showCurrentUser();
    void rememberChoices();
    ReportParams paramsNow() const;
    void showResult(const ReportInfo& info, const ReportResult& result);
    void clearOutputs();
    void syncLookChecks();

    Database& db_;
    UserInteraction& ui_;
    const Clock& clock_;
    std::function<void(int)> runHelp_;
    const Formats& formats_;
    Options& options_;
    CurrentUser& currentUser_;
    PrinterChoice choosePrinter_;
    bool showing_ = false;

    QComboBox* cbRep_;
    QComboBox* users_;
    QCheckBox* allUsers_;
    QDateEdit* date1_;
    QDateEdit* date2_;
    QPushButton* run_;
    QFrame* pStart_;
    QProgressBar* pgRep_;
    QTabWidget* pcRep_;
    ReportChart* chart_;
    QListWidget* memo_;
    QAction* mnSum_;
    QAction* mnProc_;
    QAction* mnLegend_;
};

}  // namespace velmara
