// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Справка" (tsHelp): the program's help pages in the embedded
// viewer wbHelp, with buttons for the contents and for going back and
// forward. Entering the page shows the contents ("index.html"); the help
// buttons of the other pages then show their own page (showHelp).
//
// The pages are read from the help folder found at construction
// (reminders/help.h). A page or picture that is missing is said so in the
// viewer, with the place where it was looked for, instead of an empty view.
#pragma once

#include <QTextBrowser>

#include "common/ui/page.h"
#include "common/ui/page_services.h"

class QToolButton;

namespace velmara {

class UserInteraction;

// The viewer: local pages are shown in place; addresses of other kinds (web
// pages, mail) go to the desktop's own programs.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

  public:
    HelpBrowser(UserInteraction& ui, QWidget* parent = nullptr);

  protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

  private:
    UserInteraction& ui_;
};

class HelpPage : public Page {
    Q_OBJECT

  public:
    explicit HelpPage(const PageServices& s, QWidget* parent = nullptr);
    void entered() override;

    // Shows the page of help button `hlpIndex` (help::Expenses …,
    // help::Debtors).
    void showHelp(int hlpIndex);
    // Shows `target` ("index.html", "3.htm#dolg") of the help folder.
    void showTarget(const QString& target);
    const QString& folder() const { return folder_; }
    QTextBrowser* browser() const { return browser_; }

  private:
    QString folder_;
    HelpBrowser* browser_;
};

}  // namespace velmara
