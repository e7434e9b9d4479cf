// SPDX-License-Identifier: GPL-3.0-or-later
// The network services' controls in the main window: the rates button
// sbUpdateVal beside the rate of the accounts page, the update buttons of
// the options page (SpeedButton20 "check now", bUpDate "from a file"), the
// automatic check's one-shot timer tUpdate, and the progress window of an
// installer's download.
//
// Made by the main window once its pages exist; the buttons belong to the
// pages they sit on, the timer and the update check to this object, which
// the main window owns. Everything it is given outlives it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "network/network_settings.h"
#include "network/update_check.h"

class QProgressDialog;
class QTimer;
class QToolButton;
class QWidget;

namespace velmara {

class AccountsPanel;
class Clock;
class Database;
class Formats;
struct Options;
class QtInteraction;
class UserInteraction;

// Registers TfmUpdateVal with the launcher.
void registerNetworkDialogs(QtInteraction& launcher, UserInteraction& ui, QString programPath,
                            const Formats& formats, const NetworkSettings& settings,
                            const Clock& clock);

class NetworkControls : public QObject {
    Q_OBJECT

  public:
    // `window`: the main window, closed when an update is to be installed;
    // `optionsPage`: the page whose group "gbUpdate" gets the update buttons.
    NetworkControls(QWidget* window, AccountsPanel& accounts, QWidget* optionsPage, Database& db,
                    UserInteraction& ui, const Clock& clock, Options& options, QString programPath,
                    const NetworkSettings& settings);

    // After the start step: starts tUpdate when the automatic check is on.
    void startTimer();
    void sbUpdateValClick();
    void SpeedButton20Click();
    void bUpDateClick();
    UpdateCheck& updateCheck() { return check_; }

  private:
    void CheckUpdate();

    QPointer<QWidget> window_;
    AccountsPanel& accounts_;
    Database& db_;
    UserInteraction& ui_;
    Options& options_;
    QString programPath_;
    const NetworkSettings& settings_;
    UpdateCheck check_;
    QTimer* tUpdate_;
    QPointer<QProgressDialog> loading_;
    bool byButton_ = false;
};

}  // namespace velmara
