// SPDX-License-Identifier: GPL-3.0-or-later
// The import of a bank statement of 10,000 operations into a folder of a
// million expenses: reading and previewing it (CSV, and OFX through
// libofx), and booking it in one commit. Wall time, flushes included.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "bench_data.h"
#include "ledger/statement_booking.h"
#include "ledger/statement_csv.h"
#include "ledger/statement_ofx.h"
#include "ledger/statement_preview.h"
#include "store/database.h"

namespace velmara::bench {
namespace {

constexpr int kOperations = 10'000;
constexpr int kAccount = 7;

// A copy of the million-record folder, loaded, that the bookings may change.
struct World {
    World() {
        const QString from = benchDataPath();
        base = dir.path() + QStringLiteral("/base/");
        QDir().mkpath(base);
        for (const QString& f : QDir(from).entryList(QDir::Files)) {
            if (!QFile::copy(from + f, base + f)) std::abort();
        }
        db = std::make_unique<Database>(base);
        if (!db->loadAll()) std::abort();
    }
    QTemporaryDir dir;
    QString base;
    std::unique_ptr<Database> db;
};

World& world() {
    static World w;
    return w;
}

// The operations of the last year of the folder's records, as a card's CSV
// and as OFX.
struct Statements {
    Statements() {
        std::mt19937 rng(25);
        csv = "\"Дата операции\";\"Сумма операции\";\"Категория\";\"Описание\"\r\n";
        ofx =
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UTF-8\n"
            "CHARSET:NONE\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
            "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
            "<STMTRS><CURDEF>RUB<BANKACCTFROM><BANKID>1<ACCTID>7<ACCTTYPE>CHECKING"
            "</BANKACCTFROM><BANKTRANLIST><DTSTART>20250101<DTEND>20251231\n";
        for (int i = 0; i < kOperations; ++i) {
            const QDate d =
                QDate(kFirstYear + kYears - 1, 1, 1).addDays(static_cast<int>(rng() % 365));
            const int kopecks = static_cast<int>(rng() % 500000) + 1;
            const bool income = rng() % 10 == 0;
            const QString sum = QStringLiteral("%1%2,%3")
                                    .arg(income ? QString() : QStringLiteral("-"))
                                    .arg(kopecks / 100)
                                    .arg(kopecks % 100, 2, 10, QLatin1Char('0'));
            const QString shop = QStringLiteral("Магазин %1").arg(rng() % 300);
            csv += QStringLiteral("\"%1\";\"%2\";\"Покупки\";\"%3\"\r\n")
                       .arg(d.toString(QStringLiteral("dd.MM.yyyy")), sum, shop)
                       .toUtf8();
            ofx += QStringLiteral(
                       "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>%1<TRNAMT>%2<FITID>B%3"
                       "<NAME>%4</STMTTRN>\n")
                       .arg(d.toString(QStringLiteral("yyyyMMdd")),
                            QString(sum).replace(QLatin1Char(','), QLatin1Char('.')))
                       .arg(i)
                       .arg(shop)
                       .toUtf8();
        }
        ofx +=
            "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20251231</LEDGERBAL></STMTRS>"
            "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    }
    QByteArray csv, ofx;
};

const Statements& statements() {
    static Statements s;
    return s;
}

Statement readCsv() {
    const CsvTable t = readCsvTable(statements().csv);
    return csvStatement(t, guessCsvLayout(t));
}

// Reading a CSV statement, finding its columns, proposing categories and
// finding probable duplicates among a million records.
void BM_ImportPreviewCsv(benchmark::State& state) {
    Database& db = *world().db;
    for (auto _ : state) {
        StatementPreview p(db, readCsv(), kAccount);
        benchmark::DoNotOptimize(p.summary());
    }
    state.counters["operations"] = kOperations;
}
BENCHMARK(BM_ImportPreviewCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same from OFX, read with libofx.
void BM_ImportPreviewOfx(benchmark::State& state) {
    Database& db = *world().db;
    for (auto _ : state) {
        Statement st;
        if (!readOfx(statements().ofx, &st)) std::abort();
        StatementPreview p(db, std::move(st), kAccount);
        benchmark::DoNotOptimize(p.summary());
    }
    state.counters["operations"] = kOperations;
}
BENCHMARK(BM_ImportPreviewOfx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Booking all 10,000 operations with their balances in one commit.
void BM_ImportBook(benchmark::State& state) {
    Database& db = *world().db;
    for (auto _ : state) {
        state.PauseTiming();
        StatementPreview p(db, readCsv(), kAccount);
        StatementBooking b;
        b.fileName = QStringLiteral("bench.csv");
        b.account = kAccount;
        b.lines = p.lines();
        for (PreviewLine& l : b.lines) {
            l.included = l.status != LineStatus::Error;
            l.cat = 1;  // a category, or an income source
        }
        state.ResumeTiming();
        const BookingOutcome o = bookStatement(db, b);
        if (o.expenses + o.incomes != kOperations) std::abort();
    }
    state.counters["operations"] = kOperations;
}
BENCHMARK(BM_ImportBook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace velmara::bench
