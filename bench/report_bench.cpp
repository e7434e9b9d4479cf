// SPDX-License-Identifier: GPL-3.0-or-later
// The seventeen reports over a million records each: expenses and incomes
// over ten years, a million credit and debt records (almost all repaid), a
// million repayments and a million debtor records (almost all settled).
// Each report is one pass over its records; none may take over 10 ms.
#include <benchmark/benchmark.h>

#include <QDir>

#include <random>

#include "reports/report.h"
#include "store/database.h"
#include "store/internal/table_loader.h"
#include "store/table.h"

namespace velmara::bench {
namespace {

// These sizes and the period are the report data's own. The world below fills every table from
// them.
constexpr int kRecords = 1'000'000;
constexpr int kCategories = 200;
constexpr int kSubcategories = 1000;
constexpr int kSources = 40;
constexpr int kUsers = 5;
constexpr int kAccounts = 20;
constexpr int kFirstYear = 2016;
constexpr int kYears = 10;

// A database held in memory only: its tables are filled by the bulk load.
struct World {
    // The database lives in memory only: every table is filled by the bulk loader below, and the
    // shown code neither reads nor writes the folder path. Seed 7 makes the data the same on every
    // run.
    World() : db(QDir::tempPath() + QStringLiteral("/velmara-report-bench-unused/")) {
        std::mt19937 rng(7);
        fill(TableId::Cat, kCategories, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::Cat::Code, i);
            text(t, r, F::Cat::Name, "Категория " + QByteArray::number(i));
            // The colour is i * 4099 reduced modulo 0xFFFFFF, so it always stays below 0xFFFFFF.
            t.loadInt(r, F::Cat::Color, i * 4099 % 0xFFFFFF);
        });
        fill(TableId::UnCat, kSubcategories, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::UnCat::Code, i);
            // Subcategory i belongs to category (i - 1) % 200 + 1, so 201 maps back to category 1
            // and each category owns five subcategories.
            t.loadInt(r, F::UnCat::Cat, (i - 1) % kCategories + 1);
            text(t, r, F::UnCat::Name, "Подкатегория " + QByteArray::number(i));
            t.loadInt(r, F::UnCat::Color, i * 31 % 0xFFFFFF);
        });
        fill(TableId::InData, kSources, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::InData::Code, i);
            text(t, r, F::InData::Name, "Источник " + QByteArray::number(i));
            t.loadInt(r, F::InData::Color, i * 977 % 0xFFFFFF);
        });
        fill(TableId::Users, kUsers, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::Users::Code, i);
            text(t, r, F::Users::Name, "Пользователь " + QByteArray::number(i));
        });
        fill(TableId::Counts, kAccounts, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::Counts::Code, i);
            t.loadInt(r, F::Counts::User, (i - 1) % kUsers + 1);
            text(t, r, F::Counts::Name, "Счет " + QByteArray::number(i));
            // Every fourth account has rate 90 and the rest have rate 1; each holds 100,000 whole
            // units.
            t.loadMoney(r, F::Counts::Kurs, (i % 4 == 0 ? 90 : 1) * Money::kScale);
            t.loadMoney(r, F::Counts::Sum, 100000 * Money::kScale);
        });
        const QDate first(kFirstYear, 1, 1);
        const int days = static_cast<int>(first.daysTo(QDate(kFirstYear + kYears, 1, 1)));
        // Shared by expenses and incomes: the caller passes its table's field numbers. Field 0
        // gets the code i. The group field draws from 1..1000 when it is UnCatPoint and from
        // 1..200 otherwise. The date spread and the user-from-account rule match those of the
        // expense data.
        auto record = [&](TableLoader& t, Row r, int i, int group, int date, int month, int year,
                          int user, int account, int sum) {
            const QDate d = first.addDays(static_cast<int64_t>(i - 1) * days / kRecords);
            const int a = static_cast<int>(rng() % kAccounts) + 1;
            t.loadInt(r, 0, i);
            t.loadInt(r, group,
                      static_cast<int>(
                          rng() % (group == F::Rash::UnCatPoint ? kSubcategories : kCategories)) +
                          1);
            t.loadDay(r, date, static_cast<int32_t>(d.toJulianDay()));
            t.loadInt(r, month, d.month());
            t.loadInt(r, year, d.year());
            t.loadInt(r, user, (a - 1) % kUsers + 1);
            t.loadInt(r, account, a);
            t.loadMoney(r, sum, static_cast<int64_t>(rng() % 500000 + 100) * 100);
        };
        fill(TableId::Rash, kRecords, [&](TableLoader& t, Row r, int i) {
            // The category is drawn inside record. The subcategory is drawn separately on the next
            // line, from 1..1000.
            record(t, r, i, F::Rash::CatPont, F::Rash::Date, F::Rash::Month, F::Rash::Year,
                   F::Rash::UserPoint, F::Rash::CountPoint, F::Rash::Summ);
            t.loadInt(r, F::Rash::UnCatPoint, static_cast<int>(rng() % kSubcategories) + 1);
        });
        fill(TableId::InList, kRecords, [&](TableLoader& t, Row r, int i) {
            record(t, r, i, F::InList::DohodPont, F::InList::Date, F::InList::Month,
                   F::InList::Year, F::InList::UserPoint, F::InList::CountPoint, F::InList::Summ);
            // record already drew DohodPont from 1..200. This line overwrites it with a source in
            // 1..40, and the first draw still advances the random sequence.
            t.loadInt(r, F::InList::DohodPont, static_cast<int>(rng() % kSources) + 1);
        });
        // One record in a thousand is still open (or still owed).
        fill(TableId::Credit, kRecords, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::Credit::Code, i);
            text(t, r, F::Credit::Name, "Кредит " + QByteArray::number(i));
            t.loadInt(r, F::Credit::UserPoint, i % kUsers + 1);
            t.loadBool(r, F::Credit::IsCredit, i % 2 == 0);
            // Only records whose number is a multiple of 1000 stay enabled: 1,000 of the million.
            // IsCredit alternates from one record to the next.
            t.loadBool(r, F::Credit::Disabled, i % 1000 != 0);
            t.loadMoney(r, F::Credit::DolgSum, (i % 7) * 1000 * Money::kScale);
            t.loadMoney(r, F::Credit::MonthSum, (i % 5) * 100 * Money::kScale);
            t.loadInt(r, F::Credit::MonthCount, i % 36);
            // Start days cycle through the period by i % days.
            t.loadDay(r, F::Credit::DateStart,
                      static_cast<int32_t>(first.toJulianDay() + i % days));
        });
        fill(TableId::CrList, kRecords, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::CrList::Code, i);
            // Each repayment points at a random credit record from 1..1,000,000.
            t.loadInt(r, F::CrList::CreditPoint, static_cast<int>(rng() % kRecords) + 1);
            t.loadMoney(r, F::CrList::Sum, 500 * Money::kScale);
        });
        fill(TableId::IC, kRecords, [&](TableLoader& t, Row r, int i) {
            t.loadInt(r, F::IC::Code, i);
            t.loadInt(r, F::IC::UserPoint, i % kUsers + 1);
            text(t, r, F::IC::Name, "Должник " + QByteArray::number(i));
            // Only every thousandth debtor still has a sum (250 units); all the others are at 0.
            t.loadMoney(r, F::IC::Sum, i % 1000 == 0 ? 250 * Money::kScale : 0);
            t.loadDay(r, F::IC::Date2, static_cast<int32_t>(first.toJulianDay() + i % days));
        });
    }

    template <class Fill>
    void fill(TableId id, int count, Fill f) {
        // Appends count rows with ids 1..count. The callback fills row i between loadBegin and
        // loadEnd.
        TableLoader t(db.table(id));
        t.loadBegin(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i)
            f(t, t.loadAppend(static_cast<uint32_t>(i)), i);
        t.loadEnd();
    }
    static void text(TableLoader& t, Row r, int field, const QByteArray& utf8) {
        t.loadText(r, field, utf8.constData(), static_cast<uint32_t>(utf8.size()));
    }

    Database db;
};

// Built on the first call, from inside the first benchmark function but outside its timed loop.
World& world() {
    static World w;
    return w;
}

void BM_Report(benchmark::State& state) {
    // The first argument picks a report by its index in reportList(). The second picks all users
    // (1) or user 1 only (0).
    const ReportInfo& info = reportList()[static_cast<size_t>(state.range(0))];
    const bool all = state.range(1) != 0;
    ReportParams p;
    // Fixed parameters: now is 15 June of the last year, the month is March of the sixth year, and
    // the range runs from the third year's 1 January to the eighth year's 31 December.
    p.now = QDateTime(QDate(kFirstYear + kYears - 1, 6, 15), QTime(12, 0));
    p.month = 3;
    p.year = kFirstYear + 5;
    p.from = QDate(kFirstYear + 2, 1, 1);
    p.to = QDate(kFirstYear + 7, 12, 31);
    p.allUsers = all;
    p.userCode = 1;
    p.currency = QStringLiteral("руб.");
    World& w = world();
    size_t lines = 0;
    for (auto _ : state) {
        const ReportResult r = runReport(w.db, info, p);
        // The counter reports the line count of the last run. DoNotOptimize keeps that run from
        // being optimised away.
        lines = static_cast<size_t>(r.lines.size());
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(info.title.toStdString() + (all ? " (все)" : " (один)"));
    state.counters["lines"] = static_cast<double>(lines);
}
// Every report index from 0 to reportList().size() - 1 is run twice, once for one user and once
// for all users.
BENCHMARK(BM_Report)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int64_t>(reportList().size()) - 1, 1),
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmara::bench
