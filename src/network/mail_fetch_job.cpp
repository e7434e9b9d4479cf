// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_fetch_job.h"

namespace velmara {

MailFetchJob::MailFetchJob(QObject* parent) : QObject(parent) {}

MailFetchJob::~MailFetchJob() {
    cancel_ = true;
    if (thread_) thread_->wait();
    fetch_.reset();
}

bool MailFetchJob::running() const {
    return thread_ && !thread_->isFinished();
}

const MailFetchOutcome& MailFetchJob::outcome() const {
    return fetch_ ? fetch_->outcome() : empty_;
}

void MailFetchJob::runStage(std::function<void()> work, void (MailFetchJob::*done)()) {
    if (thread_) {
        thread_->wait();
        // This may run in a slot of the old thread's finished().
        thread_.release()->deleteLater();
    }
    // The fetch is used by one stage at a time; what a stage writes is read
    // only after its thread has ended.
    thread_.reset(QThread::create(std::move(work)));
    connect(thread_.get(), &QThread::finished, this, done);
    thread_->start();
}

bool MailFetchJob::start(const MailFetchRequest& request) {
    if (running()) return false;
    cancel_ = false;
    fetch_ = std::make_unique<MailFetch>(request, static_cast<MailFetchProgress&>(*this), &cancel_);
    runStage([this] { fetch_->collect(); }, &MailFetchJob::collected);
    return true;
}

void MailFetchJob::removeFetched() {
    runStage([this] { fetch_->removeFetched(); }, &MailFetchJob::finished);
}

void MailFetchJob::end(const QString& why) {
    runStage([this, why] { fetch_->abandon(why); }, &MailFetchJob::finished);
}

}  // namespace velmara
