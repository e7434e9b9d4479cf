// SPDX-License-Identifier: GPL-3.0-or-later
// The mail button BitBtn2 of the main window's left panel and the progress
// panel pmail with its bar pgMail under it: expenses and incomes sent by
// mail are fetched (on a thread of the fetch's own, the window answering
// meanwhile) and handed one by one to the pre-filled entry dialogs.
//
// The status texts of the fetch go to the main window's status panel psb.
// Owns the running fetch: closing the window cancels it and waits for it,
// before anything was deleted on the server.
#pragma once

#include <QWidget>

#include "common/ui/page_services.h"

class QFrame;
class QProgressBar;
class QPushButton;

namespace velmara {

class MailFetchJob;

class MailPanel : public QWidget {
    Q_OBJECT

  public:
    MailPanel(const PageServices& services, QWidget* parent = nullptr);
    ~MailPanel() override;

    // BitBtn2Click: starts the fetch unless one is running.
    void RunMailProcess();
    bool fetching() const;
    // The time-outs of the connection and of each answer of the server.
    void setTimeouts(int connectSeconds, int answerSeconds);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The statements collected are stored before the server may delete a
    // message.
    void storeCollected();
    void fetchFinished();
    void setStatus(const QString& text);

    Database& db_;
    UserInteraction& ui_;
    const Clock& clock_;
    const Formats& formats_;
    const Options& options_;
    MailFetchJob* job_ = nullptr;
    QPushButton* button_ = nullptr;
    QFrame* pmail_ = nullptr;
    QProgressBar* pgMail_ = nullptr;
    int connectSeconds_ = 20;
    int answerSeconds_ = 30;
};

}  // namespace velmara
