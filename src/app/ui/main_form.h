// SPDX-License-Identifier: GPL-3.0-or-later
// TMainForm: the main window "Велмара - учет личных финансов".
//
// A thin frame: the left panel PanelLeft1 with the user picture imAvatar and
// the nine page buttons pl1..pl9, the page control pc_main with hidden tabs,
// and the status panel psb for long hints. The pages are their own widgets;
// the frame switches between them, runs the start and close sequences
// (app/program.h) and owns nothing but widgets. The Session is owned by
// main().
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>

#include "app/page_change.h"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QFrame;

namespace velmara {

struct Session;
class Page;
class NetworkControls;

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit TMainForm(Session& s, QWidget* parent = nullptr);
    ~TMainForm() override;

    // LeftPanelClick: leaves the shown page (its save point; a page that
    // cannot be left stays) and shows page `index` (1..9).
    void LeftPanelClick(int index);
    // Shows the help page of a section (common/help_topics.h) on the page
    // "Справка", as its left-panel button would, then the section's page
    // (none for 0: the contents stay).
    void RunHelp(int hlpIndex);
    int LastLeftPanel() const { return lastLeftPanel_; }
    QString LastPageName() const { return pageName(lastPage_); }
    Page* page(PageId id) const { return pages_[static_cast<size_t>(id) - 1]; }
    QTabWidget* pcMain() const { return pcMain_; }
    // Loads the picture of `path` into imAvatar.
    void showAvatar(const QString& path);
    // The deferred start step (run by the start timer once the window is up;
    // tests call it directly).
    void deferredStart();
    // Puts a built page in its place; called once for each page.
    void addPage(PageId id, Page* page);
    // Closes the window so that the program starts anew over its data folder
    // (runProgram), as after a restore from a backup copy.
    void restartProgram();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The stored size (within the available screen and not below the
    // window's minimum), centred on the available screen.
    void placeOnScreen();
    void addWindowKeys();
    void buildFrame();
    void buildPages();
    void setButtonLook(int index, bool chosen);
    void chooseAvatar();

    Session& s_;
    QFrame* panelLeft_ = nullptr;
    QLabel* avatar_ = nullptr;
    std::array<QToolButton*, 9> buttons_{};
    std::array<Page*, 9> pages_{};
    QTabWidget* pcMain_ = nullptr;
    QTimer* timer_ = nullptr;
    NetworkControls* network_ = nullptr;  // owned as a child
    int lastLeftPanel_ = 1;
    PageId lastPage_ = PageId::tsList;
    bool pageShown_ = false;     // a page has been entered
    bool startStepRun_ = false;  // the deferred start step has begun
    bool placed_ = false;        // placed again at the first show
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace velmara
