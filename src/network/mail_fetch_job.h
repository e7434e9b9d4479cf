// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the mail fetch on a thread of its own, so that the window
// keeps answering while the server is slow: the job starts fetchMailBox on
// its thread and reports back through its signals, which reach receivers
// on the window's thread queued. The worker shows nothing and touches no
// table; the receiver of finished() goes on with finishMailProcess.
//
// Destroying the job while it runs cancels the fetch and waits for its
// thread; a cancel before the deletion leaves every message on the server.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

#include "network/mail_import.h"

namespace velmara {

class MailFetchJob : public QObject, private MailFetchProgress {
    Q_OBJECT

  public:
    explicit MailFetchJob(QObject* parent = nullptr);
    ~MailFetchJob() override;

    // Starts a fetch; false when one is still running.
    bool start(const MailFetchRequest& request);
    bool running() const;
    void cancel() { cancel_ = true; }
    // The outcome of the last fetch, once finished() was sent.
    const MailFetchOutcome& outcome() const { return outcome_; }

  signals:
    void statusChanged(const QString& text);
    // Messages are there: the progress is shown from 0.
    void fetchStarted();
    void progressChanged(int percent);
    void finished();

  private:
    void status(const QString& text) override { emit statusChanged(text); }
    void started() override { emit fetchStarted(); }
    void progress(int percent) override { emit progressChanged(percent); }

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancel_{false};
    MailFetchOutcome outcome_;
};

}  // namespace velmara
