// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts' not-active marks and their file "nac.adb".
//
// Each account has a mark held in memory only (the field _a of tbCounts):
// 1 not active, 0 active, none for an account made since the start. The
// file "nac.adb" in the data folder keeps them between runs, one line per
// account: its code, "|" and the mark (NACountList).
//
// One InactiveAccounts lives for the run beside the Database it reads the
// accounts from (the main window's Session owns it). It is loaded after the
// tables, applied with SetNACount, written when a mark changes and at the
// close. Nothing is written while the data did not load (DBLoadError), and a
// database opened for reading only refuses every write.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "common/status.h"
#include "ledger/account_marks.h"

namespace velmara {

class Database;

// The accounts that lines of "nac.adb" mark not active: the text before the
// first "|" is the account's code, and only the one character after it is
// looked at ("1" marks it). Lines without "|" or without a number are skipped.
std::vector<int32_t> inactiveAccountCodes(const QStringList& naCountList);

class InactiveAccounts : public QObject, public AccountMarks {
    Q_OBJECT

  public:
    explicit InactiveAccounts(Database& db, QObject* parent = nullptr);

    // Reads "nac.adb" into NACountList(); a missing file is no error (every
    // account is active). A file that cannot be read fails.
    Status load();
    // The lines of "nac.adb": account code, "|", not-active flag.
    QStringList& NACountList() { return naCountList_; }

    // The mark of an account: 1 not active, 0 active; none for an account
    // created since the start.
    std::optional<int> mark(int32_t accountCode) const;
    void setMark(int32_t accountCode, std::optional<int> mark);
    bool inactive(int32_t accountCode) const override { return mark(accountCode).value_or(0) == 1; }
    std::vector<int32_t> inactiveCodes() const override;

    // SetNACount: every account gets 0, then each line of NACountList() whose
    // character after the first "|" is "1" marks the account with that code.
    void SetNACount();
    // PrepareNACount: NACountList() anew, one line per account in table
    // order (filter ignored), an empty mark written as 0.
    void PrepareNACount();
    // Writes "nac.adb" from NACountList(). Nothing while DBLoadError();
    // refused when the database is open for reading only.
    Status save();
    // The close: NACountList() from the marks, then the file.
    Status saveAtClose();

  signals:
    // A mark changed.
    void changed();

  private:
    Database& db_;
    QStringList naCountList_;
    QHash<int32_t, int> marks_;
};

}  // namespace velmara
