// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/ui/network_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

#include "accounts/ui/accounts_panel.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "common/ui/qt_interaction.h"
#include "network/rates.h"
#include "network/rates_request.h"
#include "network/ui/rates_dialog.h"
#include "settings/options.h"

namespace velmara {

// ui, formats, settings and clock are captured by reference and must outlive the launcher.
// programPath is captured by copy. Each UpdateRatesRequest run builds a fresh TfmUpdateVal from
// the request.
void registerNetworkDialogs(QtInteraction& launcher, UserInteraction& ui, QString programPath,
                            const Formats& formats, const NetworkSettings& settings,
                            const Clock& clock) {
    launcher.registerDialog<UpdateRatesRequest>([&ui, programPath, &formats, &settings, &clock](
                                                    const UpdateRatesRequest& r, QWidget* parent) {
        return std::make_unique<TfmUpdateVal>(r, programPath, formats, settings, clock, ui, parent);
    });
}

// Parented to the main window. The rates button becomes a child of the accounts panel, and the
// update buttons become children of the gbUpdate group.
NetworkControls::NetworkControls(QWidget* window, AccountsPanel& accounts, QWidget* optionsPage,
                                 Database& db, UserInteraction& ui, const Clock& clock,
                                 Options& options, QString programPath,
                                 const NetworkSettings& settings)
    : QObject(window),
      window_(window),
      accounts_(accounts),
      db_(db),
      ui_(ui),
      options_(options),
      programPath_(programPath),
      settings_(settings),
      check_(ui, options, clock, programPath, settings, this) {
    auto* rates = new QToolButton(&accounts);
    rates->setObjectName(QStringLiteral("sbUpdateVal"));
    rates->setText(QStringLiteral("Курс ЦБ"));
    setHint(rates, QStringLiteral("Обновить курс|Получить курсы доллара, евро и фунта стерлингов "
                                  "от Центрального банка и взять один из них для счета"));
    connect(rates, &QToolButton::clicked, this,
            [this] { guarded([&] { sbUpdateValClick(); }, accounts_.window()); });
    accounts.addBesideRate(rates);

    // Without an options page or a "gbUpdate" group, no update buttons are made; the timer and the
    // check still work. The row is laid out only when the group's layout is a QBoxLayout.
    if (auto* box = optionsPage ? optionsPage->findChild<QGroupBox*>(QStringLiteral("gbUpdate"))
                                : nullptr) {
        auto* now = new QToolButton(box);
        now->setObjectName(QStringLiteral("SpeedButton20"));
        now->setText(QStringLiteral("Проверить сейчас"));
        setHint(now, QStringLiteral("Проверить обновление|Узнать, не вышла ли новая версия "
                                    "программы"));
        connect(now, &QToolButton::clicked, this,
                [this, box] { guarded([&] { SpeedButton20Click(); }, box); });
        auto* file = new QToolButton(box);
        file->setObjectName(QStringLiteral("bUpDate"));
        file->setText(QStringLiteral("Обновить из файла..."));
        setHint(file, QStringLiteral("Обновление из файла|Установить новую версию из файла "
                                     "программы установки на диске"));
        connect(file, &QToolButton::clicked, this,
                [this, box] { guarded([&] { bUpDateClick(); }, box); });
        auto* row = new QHBoxLayout;
        row->addWidget(now);
        row->addWidget(file);
        row->addStretch(1);
        if (auto* l = qobject_cast<QBoxLayout*>(box->layout())) l->addLayout(row);
    }

    // A one-shot 5-second timer, started only by startTimer and only when cbCheckUpdate is set.
    tUpdate_ = new QTimer(this);
    tUpdate_->setObjectName(QStringLiteral("tUpdate"));
    tUpdate_->setSingleShot(true);
    tUpdate_->setInterval(5000);
    connect(tUpdate_, &QTimer::timeout, this, [this] { CheckUpdate(); });

    // downloading(true) makes a new window-modal dialog with range 0..0, a busy indicator, until a
    // progress report with a known total arrives. Its cancel button reaches check_.cancel. On
    // false the dialog is disconnected before deleteLater, so a cancel emitted while it is going
    // away no longer reaches the check.
    connect(&check_, &UpdateCheck::downloading, this, [this](bool running) {
        if (running) {
            loading_ = new QProgressDialog(QStringLiteral("Загрузка обновления..."),
                                           QStringLiteral("Прервать"), 0, 0, window_);
            loading_->setObjectName(QStringLiteral("dlgUpdateLoad"));
            loading_->setWindowTitle(QStringLiteral("Обновление"));
            loading_->setWindowModality(Qt::WindowModal);
            loading_->setMinimumDuration(0);
            loading_->setAutoClose(false);
            loading_->setAutoReset(false);
            connect(loading_, &QProgressDialog::canceled, &check_, &UpdateCheck::cancel);
            loading_->show();
        } else if (loading_) {
            loading_->disconnect(&check_);
            loading_->deleteLater();
            loading_.clear();
        }
    });
    // Scales to per mille in qint64 arithmetic: 3 000 000 of 12 000 000 bytes gives 250. An
    // unknown total (0 or less) keeps the busy indicator.
    connect(&check_, &UpdateCheck::progress, this, [this](qint64 got, qint64 total) {
        if (!loading_ || total <= 0) return;
        loading_->setRange(0, 1000);
        loading_->setValue(static_cast<int>(got * 1000 / total));
    });
    // byButton_ is read and cleared in one step, so only the check started by SpeedButton20
    // reports its outcome. Outcomes other than the two below produce no message here.
    connect(&check_, &UpdateCheck::finished, this, [this](UpdateCheck::Outcome outcome) {
        const bool byButton = std::exchange(byButton_, false);
        if (!byButton) return;  // the automatic check bothers nobody with a failure
        if (outcome == UpdateCheck::Outcome::NoNewVersion) {
            ui_.message(QStringLiteral("Нет новой версии!"), QStringLiteral("Информация"),
                        MessageKind::Information);
        } else if (outcome == UpdateCheck::Outcome::Unreachable) {
            // Not "no new version": whether there is one is unknown.
            ui_.message(QStringLiteral("Не могу подключиться к серверу обновлений %1!\r\n%2")
                            .arg(settings_.updateListAddress.host(), check_.error()),
                        QStringLiteral("Ошибка"), MessageKind::Error);
        }
    });
    // The close is queued, so it runs after the check's signal has returned. The QPointer skips it
    // when the window is already gone.
    connect(&check_, &UpdateCheck::closeRequested, this, [this] {
        if (window_) QTimer::singleShot(0, window_, &QWidget::close);
    });
}

void NetworkControls::startTimer() {
    if (options_.cbCheckUpdate) tUpdate_->start();
}

// Reached only through the timer, where byButton_ stays false, so the automatic check's outcome is
// silent.
void NetworkControls::CheckUpdate() {
    tUpdate_->stop();
    check_.CheckUpdate();
}

// Without a current account, nothing is asked. A cancelled dialog, or a rate of 0 or below,
// changes nothing. For example, a chosen 74,8712 on account 5 becomes account 5's Kurs through
// applyRate, whose result is not checked.
void NetworkControls::sbUpdateValClick() {
    const auto code = accounts_.view().currentCode();
    if (!code) {
        ui_.message(QStringLiteral("Сначала выберите счет."), QStringLiteral("Информация"),
                    MessageKind::Information);
        return;
    }
    const auto chosen = ui_.run(UpdateRatesRequest{QString::number(*code)});
    if (chosen && chosen->DlgSum > Money()) applyRate(db_, *code, chosen->DlgSum);
}

// A running check, possibly the automatic one, is left alone and byButton_ is not set, so that
// check's outcome stays silent.
void NetworkControls::SpeedButton20Click() {
    if (check_.running()) return;
    byButton_ = true;
    check_.StartUpdate(false);
}

// A successful update from a file closes the main window through a queued call.
void NetworkControls::bUpDateClick() {
    if (UpdateCheck::updateFromFile(ui_, programPath_) && window_)
        QTimer::singleShot(0, window_, &QWidget::close);
}

}  // namespace velmara
