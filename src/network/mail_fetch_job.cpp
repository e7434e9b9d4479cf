// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_fetch_job.h"

namespace velmara {

MailFetchJob::MailFetchJob(QObject* parent) : QObject(parent) {}

MailFetchJob::~MailFetchJob() {
    if (thread_) {
        cancel_ = true;
        thread_->wait();
    }
}

bool MailFetchJob::running() const {
    return thread_ && !thread_->isFinished();
}

bool MailFetchJob::start(const MailFetchRequest& request) {
    if (running()) return false;
    if (thread_) thread_->wait();
    cancel_ = false;
    outcome_ = MailFetchOutcome{};
    thread_.reset(QThread::create([this, request] {
        // Written here, read only after finished() (the thread has ended).
        outcome_ = fetchMailBox(request, *this, &cancel_);
    }));
    connect(thread_.get(), &QThread::finished, this, &MailFetchJob::finished);
    thread_->start();
    return true;
}

}  // namespace velmara
