// The expense list over a million records, as the page "Расход" drives it:
// switching the month, switching the user, ordering by a column title and
// computing the month total.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/session.h"
#include "bench_data.h"
#include "common/clock.h"
#include "common/interaction.h"
#include "common/silent_interaction.h"
#include "ledger/list_filters.h"
#include "ledger/records.h"
#include "store/database.h"

namespace velmara::bench {
namespace {

// One loaded program for all the ledger benchmarks.
struct World {
    World() : db(benchDataPath()), clock(QDate(kFirstYear + kYears - 1, 6, 15)) {
        if (!db.loadAll()) std::abort();
        db.tbUs().insert({{F::Us::Code, 1}});
        db.tbUs().acceptChanges();
        session = std::make_unique<Session>(db, clock, ui, QString());
        db.tbRash().setSortName(QStringLiteral("Date"));
    }
    Database db;
    FixedClock clock;
    SilentInteraction ui;
    std::unique_ptr<Session> session;
};

World& world() {
    static World w;
    return w;
}

// The person picks another month and checks "Фильтровать" again (the
// change of month unchecks it): two filter changes.
void BM_ListSwitchMonth(benchmark::State& state) {
    Session& s = *world().session;
    s.options.cbOutListAll = true;
    int i = 0;
    for (auto _ : state) {
        setListMonth(s.db, s.options, Ledger::Expenses, i % 12 + 1, kFirstYear + i % kYears);
        setListFilterByMonth(s.db, s.options, Ledger::Expenses, true);
        benchmark::DoNotOptimize(s.db.tbRash().count());
        ++i;
    }
    setListFilterByMonth(s.db, s.options, Ledger::Expenses, false);
}
BENCHMARK(BM_ListSwitchMonth)->Unit(benchmark::kMillisecond);

// Another current user while the list shows only the current user's
// records (about 200,000 of them).
void BM_ListSwitchUser(benchmark::State& state) {
    Session& s = *world().session;
    setListFilterByMonth(s.db, s.options, Ledger::Expenses, false);
    setListAllUsers(s.db, s.options, Ledger::Expenses, false);
    int i = 0;
    for (auto _ : state) {
        s.currentUser.set(i % kUsers + 1);
        expensesFollowUser(s.db, s.options);
        benchmark::DoNotOptimize(s.db.tbRash().count());
        ++i;
    }
    setListAllUsers(s.db, s.options, Ledger::Expenses, true);
}
BENCHMARK(BM_ListSwitchUser)->Unit(benchmark::kMillisecond);

// A click on a column title of the whole list (no filter).
void BM_ListSortByTitle(benchmark::State& state, const char16_t* title) {
    Session& s = *world().session;
    Table& t = s.db.tbRash();
    setListFilterByMonth(s.db, s.options, Ledger::Expenses, false);
    setListAllUsers(s.db, s.options, Ledger::Expenses, true);
    const QString field = sortFieldForTitle(Ledger::Expenses, QString::fromUtf16(title));
    for (auto _ : state) {
        state.PauseTiming();
        t.setSortName(QStringLiteral("Code"));
        state.ResumeTiming();
        t.setSortName(field);
        benchmark::DoNotOptimize(t.currentIndex());
    }
    t.setSortName(QStringLiteral("Date"));
}
BENCHMARK_CAPTURE(BM_ListSortByTitle, Summa, u"Сумма")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSortByTitle, Data, u"Дата")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSortByTitle, Kategoriya, u"Категория расхода")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSortByTitle, Primechanie, u"Примечание")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// GetCurMonthRSum for all users and for the current user only.
void BM_MonthTotal(benchmark::State& state) {
    Session& s = *world().session;
    s.options.cbOutListAll = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        s.options.seMonthOut = i % 12 + 1;
        s.options.seYearOut = kFirstYear + i % kYears;
        benchmark::DoNotOptimize(GetCurMonthRSum(s.db, s.options, s.formats));
        ++i;
    }
    s.options.cbOutListAll = true;
}
BENCHMARK(BM_MonthTotal)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmara::bench
