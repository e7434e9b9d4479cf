// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/transfer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "common/clock.h"
#include "common/failure_text.h"
#include "common/files.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/text_file.h"
#include "ledger/balances.h"
#include "store/database.h"
#include "store/history.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// 10^n by repeated multiplication in 128 bits; n <= 0 gives 1. Here n is a rate's decimals, at
// most kMaxDecimals (12), so the largest value is 10^12.
__int128 pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The person's separator and both '.' and ',' are accepted whatever decSep is, so "1.5" and "1,5"
// read alike under either format.
bool isSeparator(QChar c, QChar decSep) {
    return c == decSep || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// A balance with no value prints as an empty Money, not as a blank.
QString balanceText(const Table& counts, Row r, QChar sep) {
    return counts.moneyValue(r, F::Counts::Sum).value_or(Money()).toString(sep);
}

// Gives title + name + " (balance) [user: N]"; an account without a user keeps the brackets with
// nothing between them.
QString accountLine(const QString& title, const Table& counts, Row r, QChar sep) {
    const auto user = counts.intValue(r, F::Counts::User);
    return title + counts.text(r, F::Counts::Name) + QStringLiteral(" (") +
           balanceText(counts, r, sep) + QStringLiteral(") [user: ") +
           (user ? QString::number(*user) : QString()) + QLatin1Char(']');
}

QString logPath(const Database& db) {
    return db.filePath(QString::fromLatin1(kTransferLogFile));
}

// The record keeps its lines joined by '\n', and splitting gives them back; an empty field gives
// one empty line.
QStringList dueLines(const Table& due, Row r) {
    return due.text(r, F::CountOutDue::Lines).split(QLatin1Char('\n'));
}

// The lines still due as the log holds them.
QByteArray dueBytes(const Table& due, const std::vector<Row>& rows) {
    QByteArray bytes;
    for (Row r : rows) {
        for (const QString& line : dueLines(due, r)) {
            bytes += line.toUtf8();
            // Each line is written as UTF-8 ending in CRLF. These bytes must be exactly what
            // appendDueTransferLines appends, because writtenAlready compares them byte for byte
            // with the log's end.
            bytes += "\r\n";
        }
    }
    return bytes;
}

// How much of `lines` the log already holds at its end: a crash may have
// cut the append of them short, or come after it, before their records
// went. The log's length when the oldest of them was committed tells where
// they would begin.
qsizetype writtenAlready(const QByteArray& log, const QByteArray& lines, const Table& due,
                         const std::vector<Row>& rows) {
    // rows.front() is the oldest due record, and its LogSize tells where its lines would begin.
    // Callers pass rows only when some are due, so front() exists. A log now shorter than that
    // offset holds none of them.
    const auto from = static_cast<qsizetype>(due.real(rows.front(), F::CountOutDue::LogSize));
    if (from > log.size()) return 0;
    const QByteArray tail = log.mid(from);
    return lines.startsWith(tail) ? tail.size() : 0;
}

// The records of lines still due, oldest first.
std::vector<Row> dueRecords(const Table& due) {
    std::vector<Row> rows = due.allRows();
    std::sort(rows.begin(), rows.end(), [&](Row a, Row b) {
        // Records are ordered by Code ascending; a record with no Code counts as 0 and comes
        // first.
        return due.intOr(a, F::CountOutDue::Code, 0) < due.intOr(b, F::CountOutDue::Code, 0);
    });
    return rows;
}

}  // namespace

Money TransferRate::convert(Money sum) const {
    // sum / (mantissa / 10^decimals) in kopecks:
    //   sum.raw * 10^decimals / (mantissa * 100).
    // |sum.raw| <= 10^18 and 10^decimals <= 10^12, so the numerator fits.
    const __int128 num = static_cast<__int128>(sum.raw()) * pow10(decimals_);
    const __int128 den = static_cast<__int128>(mantissa_) * 100;
    __int128 kopecks = num / den;
    const __int128 rest = num % den;
    // Division truncates toward zero, so the remainder is rounded here: one kopeck away from zero
    // when twice its size reaches den. Example: raw 100000 at rate "6" (mantissa 6, decimals 0):
    // num 100000, den 600, 166 rest 400; 800 >= 600, so 167.
    if (2 * (rest < 0 ? -rest : rest) >= den) kopecks += num < 0 ? -1 : 1;
    // Kopecks times 100 returns to raw units; fromWide refuses a value outside the range of money.
    const auto m = Money::fromWide(kopecks * 100);
    if (!m) throw MoneyRangeError();
    return *m;
}

RateReading readTransferRate(const QString& typed, QChar decSep) {
    const QString t = typed.trimmed();
    // Only the exact text "0" means 1. "00" or "0,0" pass on and are refused below as zero.
    if (t.isEmpty() || t == QLatin1String("0")) return {TransferRate::one(), {}};
    QString whole;
    QString fraction;
    bool separatorSeen = false;
    for (QChar c : t) {
        // Only ASCII digits count, because isDigit alone would also take digits of other scripts.
        // A sign, an inner space, a letter or a second separator makes the text no number: "-1"
        // and "1,2,3" are refused.
        if (c.isDigit() && c.unicode() < 128) {
            (separatorSeen ? fraction : whole) += c;
        } else if (isSeparator(c, decSep) && !separatorSeen) {
            separatorSeen = true;
        } else {
            return {std::nullopt, QStringLiteral("Курс \"%1\" не является числом.").arg(t)};
        }
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        return {std::nullopt, QStringLiteral("Курс \"%1\" не является числом.").arg(t)};
    }
    // Leading zeros of the whole part and trailing zeros of the fraction carry no value. "007,500"
    // becomes "7" and "5", so trailing zeros never count toward kMaxDecimals.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A number written only with zeros, such as "0,00", is empty after the stripping and is
    // refused as zero.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return {std::nullopt,
                QStringLiteral("Курс \"%1\" равен нулю. Укажите, сколько единиц валюты счета "
                               "источника стоит одна единица валюты счета приемника.")
                    .arg(t)};
    }
    if (fraction.size() > TransferRate::kMaxDecimals) {
        return {std::nullopt, QStringLiteral("Курс \"%1\" записан слишком точно: допускается не "
                                             "более %2 знаков после запятой.")
                                  .arg(t)
                                  .arg(TransferRate::kMaxDecimals)};
    }
    // Eighteen digits always fit 64 bits.
    const QString digits = whole + fraction;
    int lead = 0;
    // With no whole part the digits may start with zeros ("0,05" gives "05"). Those zeros are
    // skipped so only significant digits count toward the 18.
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    if (digits.size() - lead > 18) {
        return {std::nullopt, QStringLiteral("Курс \"%1\" слишком велик.").arg(t)};
    }
    // toLongLong ignores the leading zeros, so "12,5" becomes mantissa 125, decimals 1, and "0,05"
    // becomes 5, 2.
    return {TransferRate(digits.toLongLong(), static_cast<int>(fraction.size())), {}};
}

TransferDone applyTransfer(Database& db, const TransferResult& transfer, const Formats& formats,
                           const QDateTime& now) {
    // The rate is read again from DlgText; an empty rate already arrives as "1".
    const RateReading rate = readTransferRate(transfer.DlgText, formats.decSep());
    if (!rate) throw Error(rate.error);
    Table& counts = db.tbCounts();
    if (!counts.findCode(transfer.DlgCountFrom) || !counts.findCode(transfer.DlgCountTo)) {
        throw Error(
            QStringLiteral("Счет источник или счет приемник не найден. Перевод не "
                           "выполнен."));
    }
    // A zero sum is allowed; only a negative one is refused.
    if (transfer.DlgTransferSum < Money()) {
        throw Error(QStringLiteral("Сумма перевода не может быть отрицательной!"));
    }
    TransferDone done;
    // convert may throw MoneyRangeError. That happens before the Operation is opened, so nothing
    // has been changed yet.
    done.converted = rate.rate->convert(transfer.DlgTransferSum);
    const QChar sep = formats.decSep();

    Database::Operation op(db);
    // The description begins with kTransferWord and a space, which is how noteTransferReplayed
    // later tells a transfer's history entry from others.
    op.describe(QString::fromUtf8(kTransferWord) +
                    QStringLiteral(" %1 «%2» → «%3», %4")
                        .arg(historySum(transfer.DlgTransferSum),
                             counts.text(*counts.findCode(transfer.DlgCountFrom), F::Counts::Name),
                             counts.text(*counts.findCode(transfer.DlgCountTo), F::Counts::Name),
                             now.date().toString(QStringLiteral("dd.MM.yyyy"))),
                transfer.DlgTransferSum);
    if (transfer.DlgCountFrom == transfer.DlgCountTo) {
        // One balance: only the difference moves it, so a balance near the
        // edge of the range of money is not refused for a step in between.
        ChangeCountSum(op, transfer.DlgCountFrom, done.converted - transfer.DlgTransferSum);
    } else {
        // The source loses the typed sum in its own unit; the target gains the converted sum in
        // its own.
        ChangeCountSum(op, transfer.DlgCountFrom, -transfer.DlgTransferSum);
        ChangeCountSum(op, transfer.DlgCountTo, done.converted);
    }
    // The rows are read after ChangeCountSum, so the log lines show the balances as those calls
    // left them.
    const Row from = *counts.findCode(transfer.DlgCountFrom);
    const Row to = *counts.findCode(transfer.DlgCountTo);
    // Five lines: a blank separator, the moment, source, target, and the typed (not converted)
    // sum.
    done.logLines = {QString(),
                     QStringLiteral("Дата/время перевода: ") + formats.formatDate(now.date()) +
                         QLatin1Char(' ') + now.time().toString(QStringLiteral("H:mm:ss")),
                     accountLine(QStringLiteral("Счет источник: "), counts, from, sep),
                     accountLine(QStringLiteral("Счет приемник: "), counts, to, sep),
                     QStringLiteral("Сумма: ") + transfer.DlgTransferSum.toString(sep)};
    // The lines go with the balances; the log gets them right after.
    const QFileInfo log(logPath(db));
    // The log's length is taken now, inside the same operation as the balances. A missing log
    // counts as 0. writtenAlready uses this length later to find where these lines would begin.
    createRecord(op, TableId::CountOutDue,
                 {{F::CountOutDue::LogSize, static_cast<double>(log.isFile() ? log.size() : 0)},
                  {F::CountOutDue::Lines, done.logLines.join(QLatin1Char('\n'))}});
    op.commit();

    // The transfer is already committed. A failed append only sets logged false with its reason,
    // and the lines stay due.
    done.logged = appendDueTransferLines(db, &done.logError);
    return done;
}

bool appendDueTransferLines(Database& db, QString* error) {
    Table& due = db.tbCountOutDue();
    // Nothing due returns true without touching the file.
    if (due.liveCount() == 0) return true;
    const std::vector<Row> rows = dueRecords(due);
    const QByteArray lines = dueBytes(due, rows);
    const QString path = logPath(db);
    const bool existed = FileExistsByFind(path);
    QString why;
    // A missing log reads as empty. An existing log that cannot be read stops here with its
    // reason, and nothing is written.
    const std::optional<QByteArray> log = existed ? readRegularFile(path, &why) : QByteArray();
    if (!log) {
        if (error) *error = why;
        return false;
    }
    // What a crash left of these very lines at the log's end is completed,
    // not repeated; nothing in the log is ever cut away.
    const QByteArray missing = lines.mid(writtenAlready(*log, lines, due, rows));
    if (!missing.isEmpty() && !appendFileBytes(path, missing, error)) {
        // No half lines of a failed append stay behind.
        if (existed) {
            // The log goes back to the length read above, or the file this call created is
            // removed.
            QFile::resize(path, log->size());
        } else {
            QFile::remove(path);
        }
        return false;
    }
    try {
        // Every due record goes in one operation, including lines left over from earlier failed
        // attempts that this call has just written.
        Database::Operation op(db);
        for (Row r : rows)
            due.remove(op, r);
        op.commit();
    } catch (const Error& e) {
        // The lines are in the log; their records stay due, and the next
        // time finds them there and writes nothing twice.
        if (error) *error = e.message();
        return false;
    }
    return true;
}

std::optional<TransferDone> transferBetweenAccounts(Database& db, UserInteraction& ui,
                                                    const Formats& formats, const Clock& clock) {
    if (db.DBLoadError()) return std::nullopt;
    const QString error = QStringLiteral("Ошибка");
    // Users and Counts are saved first, and the first failure stops before the dialog opens.
    for (TableId id : {TableId::Users, TableId::Counts}) {
        const Status st = db.saveTable(id);
        if (!st) {
            ui.message(st.message(), error, MessageKind::Error);
            return std::nullopt;
        }
    }
    const auto chosen = ui.run(TransferRequest{});
    if (!chosen) return std::nullopt;
    TransferDone done;
    try {
        // clock.now() is taken once, so the history's date and the log's moment agree.
        done = applyTransfer(db, *chosen, formats, clock.now());
    } catch (const Error& e) {
        ui.message(e.message(), error, MessageKind::Error);
        return std::nullopt;
    }
    // A failed append does not undo the committed transfer; it is shown only as a warning.
    if (!done.logged) {
        ui.message(QStringLiteral("Перевод выполнен, но пока не записан в журнал переводов "
                                  "\"%1\": %2.\r\nЗапись будет добавлена при следующем переводе "
                                  "или запуске программы.")
                       .arg(QString::fromLatin1(kTransferLogFile), done.logError),
                   QStringLiteral("Предупреждение"), MessageKind::Warning);
    }
    return done;
}

void noteTransferReplayed(Operation& op, const HistoryEntry& entry, bool undone,
                          const QDateTime& now, const Formats& formats) {
    // Transfers are recognised by the leading word and space that applyTransfer's description
    // writes.
    if (!entry.what.startsWith(QString::fromUtf8(kTransferWord) + QLatin1Char(' '))) return;
    auto moment = [&](const QDateTime& t) {
        return formats.formatDate(t.date()) + QLatin1Char(' ') +
               t.time().toString(QStringLiteral("H:mm:ss"));
    };
    // A blank line, what happened with the current moment, then the original transfer's moment
    // (empty when unknown) and its description.
    const QStringList lines = {
        QString(),
        (undone ? QStringLiteral("Перевод отменен: ") : QStringLiteral("Отмена перевода снята: ")) +
            moment(now),
        QStringLiteral("Перевод от ") + (entry.when.isValid() ? moment(entry.when) : QString()) +
            QStringLiteral(": ") + entry.what};
    const QFileInfo log(logPath(op.db()));
    // The block is only made due in the caller's op; it reaches the log when
    // appendDueTransferLines runs after that op commits.
    createRecord(op, TableId::CountOutDue,
                 {{F::CountOutDue::LogSize, static_cast<double>(log.isFile() ? log.size() : 0)},
                  {F::CountOutDue::Lines, lines.join(QLatin1Char('\n'))}});
}

QStringList readTransferHistory(const Database& db) {
    const Table& due = db.table(TableId::CountOutDue);
    // A missing or unreadable log reads as empty.
    const QByteArray log = readRegularFile(logPath(db)).value_or(QByteArray());
    if (due.liveCount() == 0) return textLines(log);
    const std::vector<Row> rows = dueRecords(due);
    const QByteArray lines = dueBytes(due, rows);
    const qsizetype written = writtenAlready(log, lines, due, rows);
    // The part of the due lines the log already holds is cut from its end, and the due lines are
    // added whole, so a half-finished append shows once. Example: the log ends with 40 of 120 due
    // bytes, so 40 are cut and 120 added.
    return textLines(log.left(log.size() - written) + lines);
}

}  // namespace velmara
