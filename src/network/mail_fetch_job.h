// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the mail fetch with its network stages on a thread of their
// own, so that the window keeps answering while the server is slow:
// start() collects the messages (collected() follows), the receiver stores
// the statements on the window's thread and then calls removeFetched(), or
// end() when they could not be stored; finished() follows either. The
// worker shows nothing and touches no table; signals reach receivers on the
// window's thread queued.
//
// Destroying the job cancels the stage under way, waits for its thread and
// drops the connection without QUIT: the server then deletes nothing.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

#include "network/mail_fetch.h"

namespace velmara {

class MailFetchJob : public QObject, private MailFetchProgress {
    Q_OBJECT

  public:
    explicit MailFetchJob(QObject* parent = nullptr);
    ~MailFetchJob() override;

    // Starts a fetch; false when one is still running.
    bool start(const MailFetchRequest& request);
    // The stages after the statements are stored or could not be.
    void removeFetched();
    void end(const QString& why);
    bool running() const;
    void cancel() { cancel_ = true; }
    // The fetch under way (between the stages: for storing its statements).
    MailFetch* fetch() { return fetch_.get(); }
    // The outcome of the last fetch, once finished() was sent.
    const MailFetchOutcome& outcome() const;

  signals:
    void statusChanged(const QString& text);
    // Messages are there: the progress is shown from 0.
    void fetchStarted();
    void progressChanged(int percent);
    // Stage 1 ended: store the statements when the outcome is Done.
    void collected();
    void finished();

  private:
    void status(const QString& text) override { emit statusChanged(text); }
    void started() override { emit fetchStarted(); }
    void progress(int percent) override { emit progressChanged(percent); }
    void runStage(std::function<void()> work, void (MailFetchJob::*done)());

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancel_{false};
    std::unique_ptr<MailFetch> fetch_;
    MailFetchOutcome empty_;
};

}  // namespace velmara
