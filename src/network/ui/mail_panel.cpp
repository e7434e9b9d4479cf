// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/ui/mail_panel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/formats.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "network/mail_fetch_job.h"
#include "network/mail_import.h"
#include "network/mail_waiting.h"
#include "settings/options.h"
#include "store/database.h"

namespace velmara {

// Creates the job as the panel's child, builds the mail button and the progress frame under it,
// and wires the job's signals. The frame stays hidden until the job reports fetchStarted.
MailPanel::MailPanel(const PageServices& services, QWidget* parent)
    : QWidget(parent),
      db_(services.db),
      ui_(services.ui),
      clock_(services.clock),
      formats_(services.formats),
      options_(services.options),
      job_(new MailFetchJob(this)) {
    setObjectName(QStringLiteral("MailPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(QStringLiteral("Почта"), this);
    button_->setObjectName(QStringLiteral("BitBtn2"));
    button_->setMinimumHeight(34);
    setHint(button_, QStringLiteral("Получить почту|Добавить расходы и доходы, присланные "
                                    "письмами в почтовый ящик (настраивается в «Настройках»)"));
    column->addWidget(button_);

    pmail_ = new QFrame(this);
    pmail_->setObjectName(QStringLiteral("pmail"));
    pmail_->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(pmail_);
    inner->setContentsMargins(2, 2, 2, 2);
    pgMail_ = new QProgressBar(pmail_);
    pgMail_->setObjectName(QStringLiteral("pgMail"));
    pgMail_->setRange(0, 100);
    pgMail_->setValue(0);
    setHint(pgMail_, QStringLiteral("Получение писем|Щелкните, чтобы скрыть"));
    // Presses on the bar reach eventFilter below, so a click on it hides the frame.
    pgMail_->installEventFilter(this);
    inner->addWidget(pgMail_);
    column->addWidget(pmail_);
    pmail_->hide();

    connect(button_, &QPushButton::clicked, this,
            [this] { guarded([&] { RunMailProcess(); }, this); });
    connect(job_, &MailFetchJob::statusChanged, this, &MailPanel::setStatus);
    connect(job_, &MailFetchJob::fetchStarted, this, [this] {
        pgMail_->setValue(0);
        pmail_->show();
    });
    // The bar's range is 0..100, so progress values outside it leave the bar unchanged.
    connect(job_, &MailFetchJob::progressChanged, pgMail_, &QProgressBar::setValue);
    // storeCollected may itself fall through to fetchFinished when the fetch did not end as Done,
    // so both slots can lead to the finishing step.
    connect(job_, &MailFetchJob::collected, this, &MailPanel::storeCollected);
    connect(job_, &MailFetchJob::finished, this, &MailPanel::fetchFinished);
}

MailPanel::~MailPanel() {
    // The fetch is cancelled and waited for while the panel is still whole:
    // what the worker reports meanwhile is dropped with the panel's events.
    delete job_;
}

// The button stays disabled from RunMailProcess until fetchFinished re-enables it. That keeps this
// true after the job has stopped while fetchFinished is still being retried behind a modal dialog.
bool MailPanel::fetching() const {
    return job_->running() || !button_->isEnabled();
}

void MailPanel::setTimeouts(int connectSeconds, int answerSeconds) {
    connectSeconds_ = connectSeconds;
    answerSeconds_ = answerSeconds;
}

// Looks up the status bar "psb" on the top-level window at each call. Outside a QMainWindow, or
// without such a bar, the text is dropped. Empty text clears the message.
void MailPanel::setStatus(const QString& text) {
    auto* main = qobject_cast<QMainWindow*>(window());
    if (!main) return;
    if (QStatusBar* psb = main->findChild<QStatusBar*>(QStringLiteral("psb"))) {
        if (text.isEmpty()) {
            psb->clearMessage();
        } else {
            psb->showMessage(text);
        }
    }
}

// The request copies the options and time-outs as they are now, so setTimeouts during a fetch only
// affects the next one. The button is disabled before start, which makes fetching() refuse any
// further call until the fetch is finished.
void MailPanel::RunMailProcess() {
    if (fetching()) return;
    if (!mailListReady(db_, ui_)) return;
    MailFetchRequest request;
    request.eHost = options_.eHost;
    request.ePort = options_.ePort;
    request.eUser = options_.eUser;
    request.ePWD = options_.ePWD;
    request.decSep = formats_.decSep();
    request.today = clock_.today();
    request.connectSeconds = connectSeconds_;
    request.answerSeconds = answerSeconds_;
    request.known = knownMailMessages(db_);
    button_->setEnabled(false);
    job_->start(request);
}

void MailPanel::storeCollected() {
    // Anything but Done means there is nothing to store, so the panel goes straight to finishing.
    if (job_->outcome().result != MailFetchResult::Done) {
        fetchFinished();
        return;
    }
    // A change under way (a dialog of an operation is open) would take the
    // statements into its own commit; they are stored on their own, after it.
    if (db_.inOperation()) {
        // Retries every 200 ms, with no limit, until no operation is under way.
        QTimer::singleShot(200, this, &MailPanel::storeCollected);
        return;
    }
    QString error;
    // removeFetched is reached only after a successful store. A failed store instead passes the
    // store's error text to end().
    if (storeFetchedStatements(db_, *job_->fetch(), &error)) {
        job_->removeFetched();
    } else {
        job_->end(error);
    }
}

void MailPanel::fetchFinished() {
    // A dialog of the person's is open (the fetch went on meanwhile): the
    // statements follow once it is closed.
    if (QApplication::activeModalWidget()) {
        // Retries every 300 ms while any modal widget is active.
        QTimer::singleShot(300, this, &MailPanel::fetchFinished);
        return;
    }
    pmail_->hide();
    setStatus(QString());
    // The outcome is copied before finishMailProcess runs. The button is re-enabled only after
    // finishMailProcess, so no second fetch can start while it works.
    const MailFetchOutcome outcome = job_->outcome();
    guarded([&] { finishMailProcess(db_, ui_, outcome, clock_.today(), formats_.decSep()); }, this);
    button_->setEnabled(true);
}

// A press on the bar hides only the frame and is consumed. The job keeps running, and
// fetchFinished hides the frame again at the end.
bool MailPanel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pgMail_ && e->type() == QEvent::MouseButtonPress) {
        // pgMailMouseDown: the panel goes; the fetch goes on.
        pmail_->hide();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace velmara
