// SPDX-License-Identifier: GPL-3.0-or-later
// The history of operations over a million expense records: what a commit
// pays for its entry (with and without the history), and the undo of a
// category deleted with ten thousand expenses.
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "store/cascade.h"
#include "store/database.h"
#include "store/history.h"
#include "store/record_codes.h"
#include "store/table.h"

namespace velmara::bench {
namespace {

// One expense and its account's balance change: two files and, with the
// history, its file too, in one durable commit. Arg: 1 with the history.
void BM_CommitWithHistory(benchmark::State& state) {
    Database db(benchDataPath());
    if (!db.loadAll()) std::abort();
    db.history().setRecording(state.range(0) != 0);
    Table& rash = db.tbRash();
    Table& counts = db.tbCounts();
    int64_t i = 0;
    for (auto _ : state) {
        const Row r = static_cast<Row>((i * 7919) % rash.liveCount());
        const Row acc = *counts.findCode(rash.intOr(r, F::Rash::CountPoint, 1));
        try {
            Operation op(db);
            rash.setValue(op, r, F::Rash::Summ, rash.money(r, F::Rash::Summ) + Money::fromUnits(1));
            counts.setValue(op, acc, F::Counts::Sum,
                            counts.money(acc, F::Counts::Sum) - Money::fromUnits(1));
            op.commit();
        } catch (const StoreError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
        }
        ++i;
    }
    state.counters["records"] = rash.liveCount();
}
BENCHMARK(BM_CommitWithHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

// A category with 10,000 expenses deleted in one operation, then undone:
// the time of the undo (check, restore and commit of 10,001 records).
void BM_UndoCascade10k(benchmark::State& state) {
    constexpr int kOwned = 10'000;
    Database db(benchDataPath());
    if (!db.loadAll()) std::abort();
    int32_t category = 0;
    {
        Operation op(db);
        const Row c = createRecord(op, TableId::Cat, {{F::Cat::Name, QStringLiteral("Каскад")}});
        category = db.tbCat().intOr(c, F::Cat::Code, 0);
        int32_t code = db.nextCode(TableId::Rash);
        for (int i = 0; i < kOwned; ++i) {
            db.tbRash().insert(op, {{F::Rash::Code, code++},
                                    {F::Rash::CatPont, category},
                                    {F::Rash::Summ, Money::fromUnits(i % 500 + 1)},
                                    {F::Rash::Date, QDate(2020, 1, 1 + i % 28)},
                                    {F::Rash::Month, 1},
                                    {F::Rash::Year, 2020},
                                    {F::Rash::UserPoint, 1},
                                    {F::Rash::CountPoint, 1}});
        }
        op.commit();
    }
    {
        Operation op(db);
        deleteWithOwned(op, TableId::Cat, category, {{TableId::Rash}});
        op.commit();
    }
    for (auto _ : state) {
        try {
            if (!db.history().undo()) state.SkipWithError("nothing to undo");
            state.PauseTiming();
            if (!db.history().redo()) state.SkipWithError("nothing to redo");
            state.ResumeTiming();
        } catch (const StoreError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
        }
    }
    state.counters["records"] = kOwned + 1;
}
BENCHMARK(BM_UndoCascade10k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace velmara::bench
