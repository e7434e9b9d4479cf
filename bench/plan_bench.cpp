// SPDX-License-Identifier: GPL-3.0-or-later
// The plan against the facts over a million expense records: what showing
// the page "Планирование" or pressing "Обновить" costs. One pass over the
// records with a sum per category; must stay within 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_data.h"
#include "common/silent_interaction.h"
#include "planning/plan.h"
#include "store/database.h"

namespace velmara::bench {
namespace {

constexpr int kPlanYear = kFirstYear + 5;
constexpr int kPlanMonth = 6;

struct PlanWorld {
    PlanWorld() : db(benchDataPath()) {
        if (!db.loadAll()) std::abort();
        // Every category planned, so that every record of the month counts.
        fillAllCategories(db, ui, PlanKind::Expense, kPlanYear, kPlanMonth);
        fillAllCategories(db, ui, PlanKind::Income, kPlanYear, kPlanMonth);
    }
    Database db;
    SilentInteraction ui;
};

PlanWorld& planWorld() {
    static PlanWorld w;
    return w;
}

void BM_PlanFactRecalc(benchmark::State& state) {
    PlanWorld& w = planWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalcPlanFact(w.db, w.ui, kPlanYear, kPlanMonth));
    }
}
BENCHMARK(BM_PlanFactRecalc)->Unit(benchmark::kMillisecond);

// Plan sums changed since the last recalculation: every row is
// written anew in one commit.
void BM_PlanFactRecalcChanged(benchmark::State& state) {
    PlanWorld& w = planWorld();
    int i = 0;
    for (auto _ : state) {
        // The plan sums change, so every difference is written again.
        state.PauseTiming();
        Database::Operation op(w.db);
        for (Row r : w.db.tbRashPlan().allRows())
            w.db.tbRashPlan().setValue(op, r, F::Plan::SummPlan, Money::fromUnits(1000 + i % 7));
        op.commit();
        ++i;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CalcPlanFact(w.db, w.ui, kPlanYear, kPlanMonth));
    }
}
BENCHMARK(BM_PlanFactRecalcChanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmara::bench
