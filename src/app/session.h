// Everything one run of the program shares: the data, the clock, the way to
// ask the person, the dialog exchange values, the formats and the options.
//
// main() creates the parts and the Session over them and hands the Session
// to the main window, which passes it to its pages. Rules take the Session
// (or the parts they need). Nothing here is global.
#pragma once

#include <QString>

#include "common/clock.h"
#include "common/dialog_values.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "settings/ini_file.h"
#include "settings/options.h"
#include "store/database.h"

namespace velmara {

struct Session {
    Session(Database& database, const Clock& c, UserInteraction& interaction, DialogValues& values,
            QString program)
        : db(database), clock(c), ui(interaction), dlg(values), programPath(std::move(program)) {}

    Database& db;
    const Clock& clock;
    UserInteraction& ui;
    DialogValues& dlg;
    QString programPath;  // ends in '/'
    Formats formats;
    Options options;
    IniLayout layout;

    // This run is the first start of the program on this computer (no
    // velmara.ini yet, or the data folder was just made from the sample).
    bool isFRun = false;
    // A report is being computed: scroll and drawing rules stay quiet.
    bool ReportRunFlag = false;

    QDate today() const { return clock.today(); }
    QString iniPath() const { return programPath + QStringLiteral("velmara.ini"); }
};

}  // namespace velmara
