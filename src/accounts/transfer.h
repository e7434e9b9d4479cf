// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers between accounts: the rate the person types, the converted sum,
// the change of both balances and the transfer log "countout.txt".
//
// A transfer takes a sum off the source account (in its unit) and puts the
// sum divided by the rate on the target account (in its unit); both
// balances change in one committed operation or not at all. Each committed
// transfer appends five lines to the log, which only ever grows.
//
// The log is a text file and cannot share the tables' transaction, so its
// lines are committed with the transfer into the table of lines still due
// (tbCountOutDue), with the log's length at that moment, and appended right
// after the commit; their record goes once they are in the log. A crash, a
// full disk or a log that cannot be written leaves them due, and they are
// appended at the next transfer or start: the log then names every transfer
// that happened, once, and none that did not. What a crash left of an append
// at the log's end (found where the log's length noted with the oldest lines
// still due says they begin) is completed, not repeated; nothing in the log
// is ever cut away.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "accounts/transfer_request.h"
#include "common/money.h"

namespace velmara {

class Clock;
class Database;
class Formats;
class Operation;
class UserInteraction;
struct HistoryEntry;

// The file of the transfer log in the data folder.
inline constexpr const char* kTransferLogFile = "countout.txt";
// The first word of a transfer's name in the history of operations.
inline constexpr const char* kTransferWord = "перевод";

// How many units of the source account's currency one unit of the target
// account's currency is worth, exactly as typed: a positive decimal with up
// to kMaxDecimals places (a rate of roubles to yen needs more than the four
// places of money).
class TransferRate {
  public:
    static constexpr int kMaxDecimals = 12;

    // mantissa / 10^decimals; both as the reading rule made them.
    TransferRate(int64_t mantissa, int decimals) : mantissa_(mantissa), decimals_(decimals) {}
    static TransferRate one() { return TransferRate(1, 0); }

    int64_t mantissa() const { return mantissa_; }
    int decimals() const { return decimals_; }

    // `sum` divided by the rate, rounded to kopecks (halves away from zero).
    // Throws MoneyRangeError when the result is outside the range of money.
    Money convert(Money sum) const;

  private:
    int64_t mantissa_;
    int decimals_;
};

// A rate typed by the person: the rate, or why the text is refused.
struct RateReading {
    std::optional<TransferRate> rate;
    QString error;  // empty when `rate` holds the rate
    explicit operator bool() const { return rate.has_value(); }
};

// Reads the rate field: an empty text and the text "0" mean 1 (the field's
// old meaning of "no conversion"); otherwise digits with at most one decimal
// separator (`decSep`, '.' or ','). A text that is no number, a rate that
// reads as zero (",", "0,00") and a rate too large or too finely written to
// hold are refused with a message naming the text. Places beyond
// kMaxDecimals are refused, not rounded away, so the rate used is the rate
// typed.
RateReading readTransferRate(const QString& typed, QChar decSep);

// What a committed transfer did: the five lines for the log, as written.
struct TransferDone {
    QStringList logLines;
    Money converted;     // what the target received
    bool logged = true;  // the lines reached "countout.txt"
    QString logError;    // why not, when they did not (they stay due)
};

// Appends the transfer log lines still due to "countout.txt" and then
// forgets them (one commit). True when none are left due; otherwise
// `error` says why, and they stay due for the next time.
bool appendDueTransferLines(Database& db, QString* error = nullptr);

// Applies a confirmed transfer: the source loses DlgTransferSum, the target
// gains DlgTransferSum divided by the rate DlgText; one commit. Refused with
// an Error, and nothing changed, when the rate is not readable, an account
// does not exist, or a balance would leave the range of money; a failed
// commit (StoreError) changes nothing either. After the commit the five log
// lines are appended to "countout.txt"; `now` is the moment they record.
TransferDone applyTransfer(Database& db, const TransferResult& transfer, const Formats& formats,
                           const QDateTime& now);

// The transfer of the accounts page (sbCountOff): nothing while the data
// could not be loaded; otherwise commits what is pending, asks the transfer
// dialog and applies what it confirms. A refusal or a failed commit is shown
// as a message ("Ошибка") and changes nothing; a log that could not be
// written is told as a warning after the committed transfer. Returns what
// was done, nullopt when nothing was.
std::optional<TransferDone> transferBetweenAccounts(Database& db, UserInteraction& ui,
                                                    const Formats& formats, const Clock& clock);

// The lines of the transfer log, oldest first, with the lines still due at
// its end; only those when the file is missing or cannot be read.
QStringList readTransferHistory(const Database& db);

// After a transfer was undone (or redone) in the history of operations:
// its five lines stay in the log, and a block below tells that it was
// cancelled (or that the cancel was taken back), so the log's reader can
// follow. The block is made due in `op`, the undo's own operation, and goes
// to the log as any transfer's lines do (appendDueTransferLines after the
// commit). Entries of other operations are left alone.
void noteTransferReplayed(Operation& op, const HistoryEntry& entry, bool undone,
                          const QDateTime& now, const Formats& formats);

}  // namespace velmara
