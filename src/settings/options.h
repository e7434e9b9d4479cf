// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the program and the remembered state of the list pages:
// what the options page and the month and filter controls of the lists show.
//
// One Options object lives for the run (beside the main window). The pages show and
// change it; OptionsSetProcess fills it from tbSets at start and
// OptionsSaveProcess writes it back at close. Member names are those of the
// controls and settings they stand for.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <array>

namespace velmara {

class Database;
class Operation;

struct Options {
    // Options page.
    bool cbSaveFilters = false;  // keep list filters, month choices and window size
    bool cbShowTrue = true;      // show due reminders at start
    bool cbRCopy = true;         // automatic backup copies at start (on for a new folder)
    int seRCopy = 7;             // days between automatic copies
    bool cbRepSave = false;      // keep the report choice
    bool cbCheckUpdate = false;  // check for a newer version
    bool cbInPWD = false;        // ask for the start password
    QString eHost, eUser, ePWD, ePort = QStringLiteral("110");  // mail box
    QString eValName = QStringLiteral("Российский рубль");
    QString eVal = QStringLiteral("руб.");  // base currency word after sums
    bool cbNoTableColor = false;            // plain alternating rows in the lists

    // The stored start password (see users/password.h); empty when none.
    QString startPassword;

    // Expense list.
    int seMonthOut = 1, seYearOut = 2000;
    bool cbOutListFilter = false, cbOutListAll = true;
    // Income list.
    int seMonthIn = 1, seYearIn = 2000;
    bool cbInListFilter = false, cbInListAll = true;
    // Credit list.
    bool cbNoCredit = false, cbAllCredit = true;
    // Reports.
    QString cbRep;
    bool cbRepAllUsers = true;
    QDate eRepDate1, eRepDate2;

    // State kept between runs.
    QDate lastRCopyDate;
    bool isSovetShow = true;
    int lastUpdateDate = 0;
    QString avatarFN;
    int formWidth = 1312, formHeight = 746;
    int grdCountsHeight = 350;
    std::array<int, 8> grdOutDataWidths = {0, 0, 0, 0, 0, 0, 0, 0};
    std::array<int, 7> grdInListWidths = {0, 0, 0, 0, 0, 0, 0};
};

// What OptionsSetProcess found besides the values themselves.
struct OptionsLoadResult {
    bool currentUserSet = false;  // "UserName" applied (keep-filters)
    int currentUser = 1;
    bool hidePagesForPassword = false;  // "ScbInPWD" was true
    bool windowSizeSet = false;
};

// Applies the stored settings to `o` in the program's order. `firstStart`:
// the stored last-copy date is ignored at the first start; `today` stands in
// for a missing or unreadable date. `shortDateFormat` reads stored dates.
// Stops at the first error (the settings after it keep their values).
OptionsLoadResult OptionsSetProcess(Database& db, Options& o, bool firstStart, QDate today,
                                    const QString& shortDateFormat, int currentUser);

// Empties tbSets and writes every setting once, in the program's order.
void OptionsSaveProcess(Operation& op, const Options& o, int currentUser,
                        const QString& shortDateFormat);

// Writes the options into tbSets now, in one operation, for the current user
// (the options page does this whenever an option changes, so that a crash
// does not lose them). Nothing is written after a load error.
void saveOptions(Database& db, const Options& o, const QString& shortDateFormat);

// The run's Options and the announcement that one of them changed. The
// options page changes an option, writes it and then calls notifyChanged();
// whoever shows something that depends on the options listens to `changed`.
// Owns nothing: the Options outlive it.
class OptionsNotifier : public QObject {
    Q_OBJECT

  public:
    explicit OptionsNotifier(Options& o, QObject* parent = nullptr) : QObject(parent), o_(o) {}
    Options& options() { return o_; }
    void notifyChanged() { emit changed(); }

  signals:
    void changed();

  private:
    Options& o_;
};

}  // namespace velmara
