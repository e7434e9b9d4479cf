// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own bundle of everything one run of the program shares:
// the data, the clock, the way to ask the person, the formats, the options with their change
// announcement and the current user.
//
// main() creates the parts and the Session over them and hands the Session
// to the main window, which gives each page and dialog the parts it uses
// (pages through PageServices, app/ui/services.h); rules take only the parts they use. The
// Session stays inside app/. Nothing here is global.
#pragma once

#include <QString>

#include "accounts/inactive_accounts.h"
#include "accounts/transfer.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "network/network_settings.h"
#include "settings/ini_file.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/history.h"

namespace velmara {

struct Session {
    Session(Database& database, const Clock& c, UserInteraction& interaction, QString program)
        : db(database),
          clock(c),
          ui(interaction),
          programPath(std::move(program)),
          optionsNotifier(options),
          currentUser(database),
          inactiveAccounts(database) {
        // The history's entries get this run's time; an undone transfer is
        // noted in the transfer log, with the undo's commit.
        database.history().setClock(&clock);
        database.history().addReplayListener(
            [this](Operation& op, const HistoryEntry& e, bool undone) {
                noteTransferReplayed(op, e, undone, clock.now(), formats);
            },
            [this](const std::vector<HistoryEntry>&, bool) {
                QString error;
                if (!appendDueTransferLines(db, &error)) {
                    ui.message(QStringLiteral("Отмена перевода пока не записана в журнал переводов "
                                              "\"%1\": %2.\r\nЗапись будет добавлена при "
                                              "следующем переводе или запуске программы.")
                                   .arg(QString::fromLatin1(kTransferLogFile), error),
                               QStringLiteral("Предупреждение"), MessageKind::Warning);
                }
            });
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Database& db;
    const Clock& clock;
    UserInteraction& ui;
    QString programPath;  // ends in '/'
    Formats formats;
    Options options;
    IniLayout layout;
    OptionsNotifier optionsNotifier;
    CurrentUser currentUser;
    InactiveAccounts inactiveAccounts;  // and "nac.adb"
    NetworkSettings network;

    // This run is the first start of the program on this computer (no
    // velmara.ini yet, or the data folder was just made from the sample).
    bool isFRun = false;
    // The data folder was replaced by a backup copy: when the main window
    // has closed, the program starts anew over it.
    bool restartRequested = false;
    // A report is being computed: scroll and drawing rules stay quiet.

    QDate today() const { return clock.today(); }
    QString iniPath() const { return programPath + QStringLiteral("velmara.ini"); }
};

}  // namespace velmara
