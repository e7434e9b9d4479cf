// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine with a million expense records: load, save, a durable
// commit of one change, filter, sort, locate and memory per record.
#include <benchmark/benchmark.h>

#include <QFile>

#include <malloc.h>

#include "bench_data.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/table.h"
#include "store/table_view.h"

namespace velmara::bench {
namespace {

QString outlist() {
    return benchDataPath() + QStringLiteral("outlist.adb");
}

// Aborts the whole run instead of skipping, since every caller needs these records before its
// timed loop can mean anything.
std::unique_ptr<Table> loadedExpenses() {
    auto t = std::make_unique<Table>(schemaOf(TableId::Rash));
    if (!FileStore::readFile(outlist(), *t)) std::abort();
    return t;
}

void BM_LoadOutlist(benchmark::State& state) {
    // Called once before the loop only for its effect, so any work it does on a first call is not
    // counted in the first timed load.
    benchDataPath();
    for (auto _ : state) {
        Table t(schemaOf(TableId::Rash));
        Status s = FileStore::readFile(outlist(), t);
        // A failed read marks the benchmark as errored, and DoNotOptimize keeps the load from
        // being dropped as unused.
        if (!s) state.SkipWithError(s.message().toStdString().c_str());
        benchmark::DoNotOptimize(t.liveCount());
    }
    // Set from kExpenses because the loaded table only lives inside the loop.
    state.counters["records"] = kExpenses;
}
BENCHMARK(BM_LoadOutlist)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same records in the first file format, whose pages carry no checksums
// (as the readers beside the program still read it): the cost of verifying
// every page is the difference to BM_LoadOutlist.
void BM_LoadOutlistWithoutChecksums(benchmark::State& state) {
    const QString path = benchDataPath() + QStringLiteral("outlist-first-format.adb");
    // Written only when missing, so later runs reuse the file and the conversion is never part of
    // the timing.
    if (!QFile::exists(path)) {
        auto t = loadedExpenses();
        if (!FileStore::writeFile(path, *t, {}, FileStore::kFirstFormatVersion)) std::abort();
    }
    for (auto _ : state) {
        Table t(schemaOf(TableId::Rash));
        Status s = FileStore::readFileReadOnly(path, t);
        if (!s) state.SkipWithError(s.message().toStdString().c_str());
        benchmark::DoNotOptimize(t.liveCount());
    }
    state.counters["records"] = kExpenses;
}
BENCHMARK(BM_LoadOutlistWithoutChecksums)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveOutlist(benchmark::State& state) {
    auto t = loadedExpenses();
    // Every iteration overwrites the same file, which is removed once the loop ends.
    const QString target = benchDataPath() + QStringLiteral("outlist-copy.adb");
    for (auto _ : state) {
        Status s = FileStore::writeFile(target, *t);
        if (!s) state.SkipWithError(s.message().toStdString().c_str());
    }
    QFile::remove(target);
}
BENCHMARK(BM_SaveOutlist)->Unit(benchmark::kMillisecond)->Iterations(3);

// One expense changes and so does its account's balance: two files, one
// atomic durable commit.
void BM_CommitOneChange(benchmark::State& state) {
    Database db(benchDataPath());
    if (!db.loadAll()) std::abort();
    Table& rash = db.tbRash();
    Table& counts = db.tbCounts();
    int64_t i = 0;
    for (auto _ : state) {
        // Multiplying by 7919 spreads successive changes over the table: with a million live rows,
        // i=130 gives 1,029,470 mod 1,000,000, so row 29,470.
        const Row r = static_cast<Row>((i * 7919) % rash.liveCount());
        // The balance row is looked up by the expense's CountPoint, with intOr's 1 used for an
        // expense that gives no value there.
        const Row acc = *counts.findCode(rash.intOr(r, F::Rash::CountPoint, 1));
        try {
            Operation op(db);
            // The expense grows by one unit and its account's balance drops by one, so both tables
            // change inside the same Operation before the single commit.
            rash.setValue(op, r, F::Rash::Summ, rash.money(r, F::Rash::Summ) + Money::fromUnits(1));
            counts.setValue(op, acc, F::Counts::Sum,
                            counts.money(acc, F::Counts::Sum) - Money::fromUnits(1));
            op.commit();
        } catch (const StoreError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
        }
        ++i;
    }
}
BENCHMARK(BM_CommitOneChange)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FilterUserYearMonth(benchmark::State& state) {
    auto t = loadedExpenses();
    TableView v(*t);
    int i = 0;
    for (auto _ : state) {
        // User, year and month are all taken from i, so consecutive iterations ask for different
        // slices; i=13 gives user 13 % kUsers + 1, year kFirstYear + 13 % kYears and month 2.
        v.setFilter(QStringLiteral("UserPoint=%1 and Year=%2 and Month=%3")
                        .arg(i % kUsers + 1)
                        .arg(kFirstYear + i % kYears)
                        .arg(i % 12 + 1));
        benchmark::DoNotOptimize(v.count());
        ++i;
    }
}
BENCHMARK(BM_FilterUserYearMonth)->Unit(benchmark::kMillisecond);

void BM_SortByDate(benchmark::State& state) {
    auto t = loadedExpenses();
    TableView v(*t);
    for (auto _ : state) {
        // Clearing the sort outside the timing makes each timed call sort from unsorted order, not
        // reuse the order already there.
        state.PauseTiming();
        v.setSortName(QString());
        state.ResumeTiming();
        v.setSortName(QStringLiteral("Date"));
    }
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SortByNote(benchmark::State& state) {
    auto t = loadedExpenses();
    TableView v(*t);
    for (auto _ : state) {
        state.PauseTiming();
        v.setSortName(QString());
        state.ResumeTiming();
        v.setSortName(QStringLiteral("Info"));
    }
}
BENCHMARK(BM_SortByNote)->Unit(benchmark::kMillisecond)->Iterations(5);

// A prefix that only the last records' notes begin with: a walk of the whole view.
void BM_LocateNotePrefix(benchmark::State& state) {
    auto t = loadedExpenses();
    TableView v(*t);
    // The last row in the view's order gets the unique note, so locate has to walk the whole view
    // to reach it.
    const Row last = v.rowAt(v.count() - 1);
    Operation op(*t);
    t->setValue(op, last, F::Rash::Info, QStringLiteral("Уникальная заметка"));
    op.commit();
    for (auto _ : state) {
        // Returning to the first row makes every iteration search from the top.
        v.first();
        // The lowercase prefix must still find the capitalised note, or the run is marked as
        // failed.
        bool found = v.locate(F::Rash::Info, QStringLiteral("уникальная зам"));
        if (!found) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateNotePrefix)->Unit(benchmark::kMillisecond);

void BM_MemoryPerRecord(benchmark::State& state) {
    benchDataPath();
    for (auto _ : state) {
        // Trimming before each reading hands freed heap back to the system, so the difference in
        // resident memory reflects the loaded table.
        malloc_trim(0);
        const long before = residentBytes();
        auto t = loadedExpenses();
        malloc_trim(0);  // as Database::loadAll does after loading
        const long after = residentBytes();
        // Two views of the cost: growth in resident memory, and the table's own count of what it
        // holds.
        state.counters["bytes_per_record_rss"] =
            static_cast<double>(after - before) / t->liveCount();
        state.counters["bytes_per_record_held"] =
            static_cast<double>(t->memoryBytes()) / t->liveCount();
    }
}
// A single iteration is enough, since the counters are overwritten each time.
BENCHMARK(BM_MemoryPerRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velmara::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown flags left after Initialize end the run with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
