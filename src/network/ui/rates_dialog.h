// SPDX-License-Identifier: GPL-3.0-or-later
// TfmUpdateVal, "Обновить курсы валют": the day's rates of the US dollar, the
// euro and the pound sterling from the Bank of Russia, one of which the
// person picks for an account.
//
// 100 ms after it appears (Timer1) the dialog shows the rates of the last
// time and the account's remembered currency, then fetches the feed without
// blocking: a progress bar and "Прервать" stay up while it runs, and a
// server that sends nothing for the time-out is given up with a message.
// Every close writes the three rates shown to "lastval.txt"; "Выбор" also
// writes the account's choice file. The dialog changes no table: answer()
// holds the chosen rate for the caller.
#pragma once

#include <QDialog>

#include <QThread>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include "network/network_settings.h"
#include "network/rates.h"
#include "network/rates_request.h"
#include "network/web_fetch.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace velmara {

class Clock;
class Formats;
class UserInteraction;

class TfmUpdateVal : public QDialog {
    Q_OBJECT

  public:
    TfmUpdateVal(const UpdateRatesRequest& request, QString programPath, const Formats& formats,
                 const NetworkSettings& settings, const Clock& clock, UserInteraction& ui,
                 QWidget* parent = nullptr);

    ~TfmUpdateVal() override;

    std::optional<UpdateRatesResult> answer() const { return answer_; }
    // The feed is being fetched or read.
    bool busy() const { return fetch_.running() || (parser_ && !parser_->isFinished()); }
    void done(int r) override;

  signals:
    // The fetch has ended, well or not.
    void loaded();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void Timer1Timer();
    void fetched(const FetchResult& r);
    void feedRead();
    void loadingDone();
    void choose();

    QString DlgText_;
    QString programPath_;
    const Formats& formats_;
    const NetworkSettings& settings_;
    const Clock& clock_;
    UserInteraction& ui_;
    WebFetch fetch_;
    QTimer* timer_;
    QLabel* pInfo_;
    std::array<QRadioButton*, 3> rb_{};
    std::array<QLineEdit*, 3> e_{};
    QProgressBar* progress_;
    QPushButton* stop_;
    std::optional<UpdateRatesResult> answer_;
    // The feed read on a thread of its own; parsed_ is written there and
    // read only after the thread has ended.
    std::unique_ptr<QThread> parser_;
    std::atomic<bool> parseCancel_{false};
    RatesFeed parsed_;
    bool started_ = false;
};

}  // namespace velmara
