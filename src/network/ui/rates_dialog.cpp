// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/ui/rates_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "network/rates.h"

namespace velmara {

namespace {
// The caption shared by every error message of the dialog.
const QString kError = QStringLiteral("Ошибка");
}

// Only builds and wires the widgets. Reading the saved files and fetching wait for the first shown
// window, through Timer1.
TfmUpdateVal::TfmUpdateVal(const UpdateRatesRequest& request, QString programPath,
                           const Formats& formats, const NetworkSettings& settings,
                           const Clock& clock, UserInteraction& ui, QWidget* parent)
    : QDialog(parent),
      DlgText_(request.DlgText),
      programPath_(std::move(programPath)),
      formats_(formats),
      settings_(settings),
      clock_(clock),
      ui_(ui) {
    setObjectName(QStringLiteral("TfmUpdateVal"));
    setWindowTitle(QStringLiteral("Обновить курсы валют"));

    pInfo_ = new QLabel(QStringLiteral("Обновляю курсы..."), this);
    pInfo_->setObjectName(QStringLiteral("pInfo"));
    pInfo_->setFrameShape(QFrame::Panel);
    pInfo_->setFrameShadow(QFrame::Sunken);
    pInfo_->setAlignment(Qt::AlignCenter);
    pInfo_->setMinimumHeight(28);

    // Row i matches kRateCodes[i], feed.entries[i] and the stored choice i+1.
    const char16_t* names[] = {u"Доллар США", u"Евро", u"Фунт стерлингов"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        rb_[i] = new QRadioButton(QString::fromUtf16(names[i]), this);
        rb_[i]->setObjectName(QStringLiteral("rb%1").arg(i + 1));
        e_[i] = new QLineEdit(this);
        e_[i]->setObjectName(QStringLiteral("e%1").arg(i + 1));
        e_[i]->setReadOnly(true);
        e_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(rb_[i], i, 0);
        grid->addWidget(e_[i], i, 1);
    }
    // The dollar is the default. A remembered choice replaces it in Timer1Timer.
    rb_[0]->setChecked(true);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbLoad"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setVisible(false);
    stop_ = new QPushButton(QStringLiteral("Прервать"), this);
    stop_->setObjectName(QStringLiteral("bStop"));
    stop_->setAutoDefault(false);
    stop_->setVisible(false);
    // Stops both stages: the download, and the parsing thread, which watches parseCancel_ through
    // parseRatesFeed's cancel pointer.
    connect(stop_, &QPushButton::clicked, this, [this] {
        fetch_.cancel();
        parseCancel_ = true;
    });
    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(progress_, 1);
    loadRow->addWidget(stop_);

    auto* ok = new QPushButton(QStringLiteral("Выбор"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pInfo_);
    layout->addLayout(grid);
    layout->addLayout(loadRow);
    layout->addLayout(buttons);
    // The dialog takes its content's size, so showing or hiding the load row resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Per mille of a known total: 12 000 of 48 000 bytes gives 250. With no total, the bar stays
    // busy.
    connect(&fetch_, &WebFetch::progress, this, [this](qint64 got, qint64 total) {
        if (total > 0) {
            progress_->setRange(0, 1000);
            progress_->setValue(static_cast<int>(got * 1000 / total));
        }
    });
    connect(&fetch_, &WebFetch::finished, this, &TfmUpdateVal::fetched);
}

// started_ limits the start to the first show the program itself makes. The 100 ms delay lets the
// window and its text be painted before the files are read.
void TfmUpdateVal::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window and "Обновляю курсы..." are seen before anything is read.
    if (!started_ && !e->spontaneous()) {
        started_ = true;
        timer_->start();
    }
}

void TfmUpdateVal::Timer1Timer() {
    timer_->stop();
    // The stored choice 1..3 becomes the radio index 0..2.
    if (auto choice = readRateChoice(programPath_, DlgText_)) rb_[*choice - 1]->setChecked(true);
    // Last time's texts fill the fields first, so a failed or cancelled fetch, or a currency
    // missing from the feed, still shows a rate.
    if (auto last = readLastRates(programPath_)) {
        for (int i = 0; i < 3; ++i)
            e_[i]->setText(last->at(i));
    }
    progress_->setRange(0, 0);
    progress_->setVisible(true);
    stop_->setVisible(true);
    fetch_.start(settings_.ratesAddress, settings_, QByteArrayLiteral("text/html, */*"),
                 FetchLimits{settings_.ratesLimit, settings_.totalTimeoutMs});
}

void TfmUpdateVal::fetched(const FetchResult& r) {
    const QString host = settings_.ratesAddress.host();
    // A cancelled download brings no message, and the fields keep last time's rates.
    if (r.outcome == FetchResult::Outcome::Cancelled) {
        loadingDone();
        pInfo_->setText(QStringLiteral("Загрузка прервана"));
        emit loaded();
        return;
    }
    if (!r.ok()) {
        loadingDone();
        pInfo_->setText(QStringLiteral("Ошибка подключения"));
        ui_.message(QStringLiteral("Не могу подключиться к серверу %1!\r\n%2").arg(host, r.error),
                    kError, MessageKind::Error);
        emit loaded();
        return;
    }
    // The feed is read off the window's thread: "Прервать" answers while it
    // runs, however the feed is made.
    parseCancel_ = false;
    parser_.reset(
        QThread::create([this, body = r.body] { parsed_ = parseRatesFeed(body, &parseCancel_); }));
    connect(parser_.get(), &QThread::finished, this, &TfmUpdateVal::feedRead);
    parser_->start();
}

void TfmUpdateVal::loadingDone() {
    progress_->setVisible(false);
    stop_->setVisible(false);
}

// Runs on the window's thread once the parser has finished.
void TfmUpdateVal::feedRead() {
    loadingDone();
    const QString host = settings_.ratesAddress.host();
    const RatesFeed feed = parsed_;
    // Checked before readability, because a cancelled parse also comes back unreadable.
    if (parseCancel_) {
        pInfo_->setText(QStringLiteral("Загрузка прервана"));
        emit loaded();
        return;
    }
    if (!feed.readable()) {
        pInfo_->setText(QStringLiteral("Ошибка чтения курсов"));
        ui_.message(QStringLiteral("Сервер %1 прислал не список курсов валют (%2). Показаны "
                                   "курсы прошлого раза.")
                        .arg(host, feed.broken),
                    kError, MessageKind::Error);
        emit loaded();
        return;
    }
    pInfo_->setText(QStringLiteral("Курсы обновлены ") +
                    clock_.now().toString(formats_.shortDateFormat() + QStringLiteral(" hh:mm")));
    // A Missing entry leaves the field at last time's text. A Broken entry leaves it unchanged too
    // and brings its own message naming the code.
    for (size_t i = 0; i < kRateCodes.size(); ++i) {
        const RatesFeed::Entry& e = feed.entries[i];
        if (e.found == RatesFeed::Found::Rate) {
            e_[i]->setText(rateText(e.rate, formats_.decSep()));
        } else if (e.found == RatesFeed::Found::Broken) {
            ui_.message(QStringLiteral("Ошибка выделения тега ") + QLatin1String(kRateCodes[i]),
                        kError, MessageKind::Error);
        }
    }
    emit loaded();
}

// The last checked button wins, with index 0 when none is checked. The text may be last time's
// rate rather than today's.
void TfmUpdateVal::choose() {
    int chosen = 0;
    for (int i = 0; i < 3; ++i)
        if (rb_[i]->isChecked()) chosen = i;
    const QString text = e_[chosen]->text().trimmed();
    if (text.isEmpty()) {
        ui_.message(QStringLiteral("Курс валюты \"%1\" еще не получен. Выберите другую валюту или "
                                   "нажмите \"Отказ\".")
                        .arg(rb_[chosen]->text()),
                    kError, MessageKind::Error);
        return;
    }
    // A text that does not parse shows the parser's error and keeps the dialog open.
    const ParsedSum rate = parseTypedSum(text, formats_.decSep());
    if (!rate) {
        ui_.message(rate.error, kError, MessageKind::Error);
        return;
    }
    // The choice is keyed by the account's Code text. An empty DlgText still goes through
    // rateChoicePath.
    writeRateChoice(programPath_, DlgText_, chosen + 1, text);  // a choice not kept is no loss
    // Set before accept, so done() sees Accepted and keeps it.
    answer_ = UpdateRatesResult{*rate.money, chosen + 1};
    accept();
}

// The thread's lambda uses this, so it is told to stop and is waited for before the members it
// writes are destroyed.
TfmUpdateVal::~TfmUpdateVal() {
    parseCancel_ = true;
    if (parser_) parser_->wait();
}

// Runs for both accept and reject. It stops any fetch or parse, saves whatever the fields show,
// including old or empty texts, and drops the answer unless the dialog was accepted.
void TfmUpdateVal::done(int r) {
    fetch_.cancel();
    parseCancel_ = true;
    std::array<QString, 3> shown;
    for (int i = 0; i < 3; ++i)
        shown[i] = e_[i]->text();
    writeLastRates(programPath_, shown);  // the rates of the last time are a convenience
    if (r != Accepted) answer_.reset();
    QDialog::done(r);
}

}  // namespace velmara
