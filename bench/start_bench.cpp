// SPDX-License-Identifier: GPL-3.0-or-later
// What a person waits for: the whole program started in a process of its
// own until its window shows this month's records (wall time and the
// process's peak resident memory), SQLite's own scan of the expense file as
// the floor to compare with, and one expense committed, in real time with
// every flush.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <random>
#include <stdexcept>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench_data.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/internal/table_loader.h"
#include "store/operation.h"
#include "store/record_codes.h"
#include "store/table.h"

extern char** environ;

namespace velmara::bench {
namespace {

// A program folder with `expenses` expenses and a tenth as many incomes
// beside the benchmark's reference books, made once per run.
QString startFolder(int expenses) {
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/velmara-start-XXXXXX"));
    static std::map<int, QString> made;
    if (auto it = made.find(expenses); it != made.end()) return it->second;
    const QString home = root.path() + QStringLiteral("/%1/").arg(expenses);
    const QString base = home + QStringLiteral("base/");
    QDir().mkpath(base);
    const QString from = benchDataPath();
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.adb")}, QDir::Files)) {
        if (name != QLatin1String("outlist.adb")) QFile::copy(from + name, base + name);
    }
    Table rash(schemaOf(TableId::Rash));
    fillExpenses(rash, expenses);
    Table incomes(schemaOf(TableId::InList));
    {
        const int count = expenses / 10;
        std::mt19937 rng(7);
        const QDate first(kFirstYear, 1, 1);
        const int days = first.daysTo(QDate(kFirstYear + kYears, 1, 1));
        TableLoader load(incomes);
        load.loadBegin(count);
        for (int i = 1; i <= count; ++i) {
            const Row r = load.loadAppend(static_cast<uint32_t>(i));
            const QDate d =
                first.addDays(static_cast<int>(static_cast<int64_t>(i - 1) * days / count));
            const int account = static_cast<int>(rng() % kAccounts) + 1;
            load.loadInt(r, F::InList::Code, i);
            load.loadInt(r, F::InList::DohodPont, 1);
            load.loadText(r, F::InList::Info, "Зарплата", 16);
            load.loadDay(r, F::InList::Date, static_cast<int32_t>(d.toJulianDay()));
            load.loadInt(r, F::InList::Month, d.month());
            load.loadInt(r, F::InList::Year, d.year());
            load.loadInt(r, F::InList::UserPoint, (account - 1) % kUsers + 1);
            load.loadInt(r, F::InList::CountPoint, account);
            load.loadMoney(r, F::InList::Summ, static_cast<int64_t>(rng() % 9000000 + 100) * 100);
        }
        load.loadEnd();
    }
    for (Table* t : {&rash, &incomes}) {
        Status s = FileStore::writeFile(base + t->schema().fileName, *t);
        if (!s) throw std::runtime_error(s.message().toStdString());
    }
    made[expenses] = home;
    return home;
}

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct StartRun {
    double seconds = -1;  // launch to the usable window
    double peakMiB = 0;   // the whole process's peak resident memory
};

// Starts the probe (the program as main() runs it) over `home` and waits
// for it to end.
StartRun startOnce(const QString& home) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray homeVar = "VELMARA_HOME=" + QFile::encodeName(home);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (strncmp(*e, "VELMARA_HOME=", 13) != 0 && strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
            strncmp(*e, "VELMARA_START_PROBE=", 20) != 0)
            env.push_back(*e);
    }
    env.push_back(const_cast<char*>(homeVar.constData()));
    env.push_back(const_cast<char*>("QT_QPA_PLATFORM=offscreen"));
    env.push_back(nullptr);
    // VELMARA_START_PROBE names another build's probe, to pair two builds in
    // one run.
    const QByteArray probe = qEnvironmentVariableIsSet("VELMARA_START_PROBE")
                                 ? qgetenv("VELMARA_START_PROBE")
                                 : QByteArray(VELMARA_START_PROBE);
    char* argv[] = {const_cast<char*>(probe.constData()), nullptr};
    const int64_t launched = nowNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, probe.constData(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    StartRun run;
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    char line[64] = {};
    size_t got = 0;
    ssize_t n;
    while (got + 1 < sizeof line && (n = read(out[0], line + got, sizeof line - 1 - got)) > 0)
        got += static_cast<size_t>(n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got == 0) return run;
    run.seconds = static_cast<double>(std::strtoll(line, nullptr, 10) - launched) / 1e9;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The start to a usable window at state.range(0) expenses.
void BM_StartToWindow(benchmark::State& state) {
    const QString home = startFolder(static_cast<int>(state.range(0)));
    // The first start of a folder is a first start (it writes the layout).
    if (startOnce(home).seconds < 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    double peak = 0, peakMax = 0;
    int runs = 0;
    for (auto _ : state) {
        const StartRun r = startOnce(home);
        if (r.seconds < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(r.seconds);
        peak += r.peakMiB;
        peakMax = std::max(peakMax, r.peakMiB);
        ++runs;
    }
    state.counters["peak_MiB"] = runs ? peak / runs : 0;
    state.counters["peak_max_MiB"] = peakMax;
}
BENCHMARK(BM_StartToWindow)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The floor: SQLite alone reads every column of every expense once, with no
// checks and nothing kept.
void BM_SqliteScanOfExpenses(benchmark::State& state) {
    const QString path = startFolder(1'000'000) + QStringLiteral("base/outlist.adb");
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, * FROM tbRash", -1, &st, nullptr);
        int64_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sink += sqlite3_column_bytes(st, c);
                else
                    sink += sqlite3_column_int64(st, c);
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_SqliteScanOfExpenses)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One expense as the ledger adds it: the record and its account's balance,
// two files, one durable commit; then a note changed, one file.
void BM_CommitOneExpense(benchmark::State& state) {
    Database db(startFolder(1'000'000) + QStringLiteral("base/"));
    if (!db.loadAll()) std::abort();
    Table& rash = db.tbRash();
    Table& counts = db.tbCounts();
    const bool withBalance = state.range(0) != 0;
    int64_t i = 0;
    for (auto _ : state) {
        try {
            Operation op(db);
            if (withBalance) {
                const Row acc = *counts.findCode(1);
                createRecord(op, TableId::Rash,
                             {{F::Rash::CatPont, 1},
                              {F::Rash::UnCatPoint, 1},
                              {F::Rash::Date, QDate(2025, 12, 1)},
                              {F::Rash::Month, 12},
                              {F::Rash::Year, 2025},
                              {F::Rash::UserPoint, 1},
                              {F::Rash::CountPoint, 1},
                              {F::Rash::Summ, Money::fromUnits(1)}});
                counts.setValue(op, acc, F::Counts::Sum,
                                counts.money(acc, F::Counts::Sum) - Money::fromUnits(1));
            } else {
                const Row r = static_cast<Row>((i * 7919) % rash.liveCount());
                rash.setValue(op, r, F::Rash::Info, QStringLiteral("Заметка %1").arg(i));
            }
            op.commit();
        } catch (const StoreError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
        }
        ++i;
    }
}
BENCHMARK(BM_CommitOneExpense)
    ->ArgName("withBalance")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace
}  // namespace velmara::bench
