// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "store/record_codes.h"
#include "store/table_view.h"

namespace velmara::bench {
namespace {

// One loaded program for all the ledger benchmarks, with the expense page's
// own view of the list.
struct World {
    World() : db(benchDataPath()), clock(QDate(kFirstYear + kYears - 1, 6, 15)) {
        if (!db.loadAll()) std::abort();
        db.setCurrentUserCode(1);
        session = std::make_unique<Session>(db, clock, ui, QString());
        list = std::make_unique<TableView>(db.tbRash());
        list->setSortName(QStringLiteral("Date"));
    }
    Database db;
    FixedClock clock;
    SilentInteraction ui;
    std::unique_ptr<Session> session;
    std::unique_ptr<TableView> list;
};

World& world() {
    static World w;
    return w;
}

// What the page does after a change of its boxes: the filter anew, the end.
void refilter() {
    Session& s = *world().session;
    TableView& v = *world().list;
    applyListFilter(v, listFilterOf(s.options, Ledger::Expenses, currentUserCode(s.db)));
    v.last();
}

// The person picks another month and checks "Фильтровать" again (the
// change of month unchecks it): two filter changes.
void BM_ListSwitchMonth(benchmark::State& state) {
    Session& s = *world().session;
    s.options.cbOutListAll = true;
    int i = 0;
    for (auto _ : state) {
        if (setListMonth(s.options, Ledger::Expenses, i % 12 + 1, kFirstYear + i % kYears))
            refilter();
        setListFilterByMonth(s.options, Ledger::Expenses, true);
        refilter();
        benchmark::DoNotOptimize(world().list->count());
        ++i;
    }
    setListFilterByMonth(s.options, Ledger::Expenses, false);
    refilter();
}
BENCHMARK(BM_ListSwitchMonth)->Unit(benchmark::kMillisecond);

// Another current user while the list shows only the current user's
// records (about 200,000 of them).
void BM_ListSwitchUser(benchmark::State& state) {
    Session& s = *world().session;
    setListFilterByMonth(s.options, Ledger::Expenses, false);
    setListAllUsers(s.options, Ledger::Expenses, false);
    int i = 0;
    for (auto _ : state) {
        s.currentUser.set(i % kUsers + 1);
        if (listFollowsUser(s.options, Ledger::Expenses)) refilter();
        benchmark::DoNotOptimize(world().list->count());
        ++i;
    }
    setListAllUsers(s.options, Ledger::Expenses, true);
    refilter();
}
BENCHMARK(BM_ListSwitchUser)->Unit(benchmark::kMillisecond);

// A click on a column title of the whole list (no filter).
void BM_ListSortByTitle(benchmark::State& state, const char16_t* title) {
    Session& s = *world().session;
    TableView& t = *world().list;
    setListFilterByMonth(s.options, Ledger::Expenses, false);
    setListAllUsers(s.options, Ledger::Expenses, true);
    refilter();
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
