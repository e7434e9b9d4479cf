// SPDX-License-Identifier: GPL-3.0-or-later
// A bank statement as the import reads it from a file: its operations in
// the order of the file, each with the line it starts on, its date, its
// signed sum (negative when money left the account), its description and,
// where the file has them, the bank's category and the operation's id
// (OFX FITID). An operation that cannot be read keeps the reason instead,
// so that the person sees it and it is never booked.
//
// The readers (CSV, QIF, OFX) make a Statement; nothing here knows tables.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

#include "common/money.h"

namespace velmara {

enum class StatementFormat { Csv, Ofx, Qif };

// The largest statement file the import reads: a year of a busy card is a
// few megabytes, so anything far beyond is not a statement.
constexpr qint64 kStatementMaxBytes = 32LL << 20;
// The most operations one statement may hold.
constexpr int kStatementMaxLines = 200'000;

struct StatementLine {
    int line = 0;  // the line of the file the operation starts on, from 1
    QDate date;
    Money sum;  // signed: money in is positive, money out negative
    QString description;
    QString bankCategory;  // the bank's own category, when the file names one
    QString fitId;         // the bank's id of the operation (OFX), else empty
    QString error;         // why it cannot be booked; empty when it can
    bool ok() const { return error.isEmpty(); }
};

struct Statement {
    StatementFormat format = StatementFormat::Csv;
    std::vector<StatementLine> lines;
    // What the person should know before booking (a file read with remarks).
    QStringList warnings;
};

// "CSV", "OFX", "QIF".
QString statementFormatName(StatementFormat f);

}  // namespace velmara
