// SPDX-License-Identifier: GPL-3.0-or-later
// The expense list over a million records, as the page "Расход" drives it:
// switching the month, switching the user, ordering by a column title and
// computing the month total.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

#include "app/session.h"
#include "bench_data.h"
#include "common/clock.h"
#include "common/interaction.h"
#include "common/silent_interaction.h"
#include "ledger/exchange_files.h"
#include "ledger/list_filters.h"
#include "ledger/records.h"
#include "store/database.h"
#include "store/file_store.h"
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

// The category import with N categories of two subcategories each: the
// time must grow with N and no faster (it once grew with N², 186 s for
// 100 000).
class ImportAnswers : public SilentInteraction {
  public:
    explicit ImportAnswers(QString file) : file_(std::move(file)) {}
    bool question(const QString&, const QString&) override { return true; }
    std::optional<QString> openFileName(const QString&, const QString&) override { return file_; }

  private:
    QString file_;
};

void BM_ImportCategories(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const QString folder = benchDataPath() + QStringLiteral("import-%1/").arg(n);
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("books.txt");
    QByteArray text;
    for (int i = 1; i <= n; ++i) {
        text += "=== Категория " + QByteArray::number(i) + " [1]\r\n";
        text += "Первая [1]\r\nВторая [2]\r\n\r\n";
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::abort();
    f.close();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(folder + QStringLiteral("cat.adb"));
        QFile::remove(folder + QStringLiteral("uncat.adb"));
        for (int i = 0; i < kMainTableCount; ++i) {
            const TableSchema& sc = schemaOf(static_cast<TableId>(i));
            if (QFile::exists(folder + sc.fileName)) continue;
            Table empty(sc);
            if (!FileStore::createEmpty(folder + sc.fileName, empty)) std::abort();
        }
        Database db(folder);
        if (!db.loadAll()) std::abort();
        ImportAnswers ui(file);
        state.ResumeTiming();
        if (!importCategories(db, ui)) state.SkipWithError("not imported");
    }
    state.counters["categories"] = n;
}
BENCHMARK(BM_ImportCategories)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace velmara::bench
