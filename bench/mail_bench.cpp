// SPDX-License-Identifier: GPL-3.0-or-later
// The list of statements received by mail at 100,000 statements: storing a
// fetch's statements is one commit, and each booking or cancel writes only
// its own record, however long the list. Wall time, flushes included.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "network/mail_waiting.h"
#include "store/database.h"
#include "store/sample_data.h"

namespace velmara::bench {
namespace {

constexpr int kStatements = 100000;

// Builds n statements whose ids run "uidl:bench from" to "uidl:bench from+n-1", so different
// `from` ranges give distinct ids. The amounts cycle through 100..999.
std::vector<ReceivedStatement> statements(int n, int from) {
    std::vector<ReceivedStatement> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out.push_back(
            ReceivedStatement{QStringLiteral("uidl:bench %1").arg(from + i), 1, QDate(2026, 12, 1),
                              MailStatement{1, QStringLiteral("продукты"), QStringLiteral("рынок"),
                                            QString::number(100 + i % 900)}});
    }
    return out;
}

// A fresh empty folder and the list are built with timing paused, so only one
// storeReceivedStatements call for all 100,000 statements is timed.
void BM_MailStoreStatements(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/base/");
        if (!createDataFolder(base)) std::abort();
        Database db(base);
        if (!db.loadAll()) std::abort();
        const auto list = statements(kStatements, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(storeReceivedStatements(db, list));
    }
    state.counters["statements"] = kStatements;
}
BENCHMARK(BM_MailStoreStatements)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 100,000 statements are stored once, outside the loop. Each timed iteration then cancels a
// single one.
void BM_MailCancelOneOf100000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/base/");
    if (!createDataFolder(base)) std::abort();
    Database db(base);
    if (!db.loadAll()) std::abort();
    storeReceivedStatements(db, statements(kStatements, 0));
    // The waiting list is read once. With 50 iterations, the index walks the first 50 entries
    // without repeating.
    const std::vector<WaitingStatement> waiting = waitingStatements(db);
    size_t next = 0;
    for (auto _ : state)
        cancelStatement(db, waiting[next++ % waiting.size()].code);
}
BENCHMARK(BM_MailCancelOneOf100000)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace
}  // namespace velmara::bench
