// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include <unistd.h>

#include "store/file_store.h"
#include "store/internal/table_loader.h"
#include "store/operation.h"
#include "store/sample_data.h"
#include "store/table.h"

namespace velmara::bench {

// The benchmark's expenses: `count` records spread evenly over the years,
// random accounts, categories, notes and sums (the same for every run).
void fillExpenses(Table& rash, int count) {
    // Eight notes, one of them empty; the index `rng() % 8` below relies on exactly this count.
    const char* notes[] = {
        "Продукты в магазине у дома", "Бензин", "", "Обед", "Такси до работы", "Подарок",
        "Коммунальные платежи",       "Кафе"};
    // The fixed seed gives the same random sequence on every run, so the accounts, categories,
    // notes and sums repeat from run to run.
    std::mt19937 rng(42);
    const QDate first(kFirstYear, 1, 1);
    // The span in days of the whole period, for example 2016-01-01 to 2026-01-01: ten years with
    // three leap days, 3653 days.
    const int days = first.daysTo(QDate(kFirstYear + kYears, 1, 1));
    TableLoader load(rash);
    // Records are appended between loadBegin and loadEnd, with row ids 1..count equal to their
    // codes.
    load.loadBegin(count);
    for (int i = 1; i <= count; ++i) {
        const Row r = load.loadAppend(static_cast<uint32_t>(i));
        // The 64-bit product keeps (i - 1) * days from overflowing int: 999999 * 3653 is about
        // 3.65e9. Record 1 falls on day 0 (1 January), and record 1,000,000 falls on day 3652, the
        // last day of the period.
        const QDate d = first.addDays(static_cast<int>(static_cast<int64_t>(i - 1) * days / count));
        // Both values are 1-based: the account is in 1..kAccounts and the category in
        // 1..kCategories. The same category code goes into CatPont and UnCatPoint.
        const int account = static_cast<int>(rng() % kAccounts) + 1;
        const int c = static_cast<int>(rng() % kCategories) + 1;
        load.loadInt(r, F::Rash::Code, i);
        load.loadInt(r, F::Rash::CatPont, c);
        load.loadInt(r, F::Rash::UnCatPoint, c);
        QByteArray note = QByteArray(notes[rng() % 8]);
        // Non-empty notes get a suffix from the record number, so record 1234 with "Обед" becomes
        // "Обед 234". An empty note stays empty.
        if (!note.isEmpty()) note += " " + QByteArray::number(i % 1000);
        load.loadText(r, F::Rash::Info, note.constData(), static_cast<uint32_t>(note.size()));
        load.loadDay(r, F::Rash::Date, static_cast<int32_t>(d.toJulianDay()));
        load.loadInt(r, F::Rash::Month, d.month());
        load.loadInt(r, F::Rash::Year, d.year());
        // The user comes from the account by the same rule makeData uses for an account's owner,
        // so account 7 gives user 2.
        load.loadInt(r, F::Rash::UserPoint, (account - 1) % kUsers + 1);
        load.loadInt(r, F::Rash::CountPoint, account);
        // The raw value is 100..500099 times 100, so it ranges from 10,000 to 50,009,900.
        load.loadMoney(r, F::Rash::Summ, static_cast<int64_t>(rng() % 500000 + 100) * 100);
    }
    load.loadEnd();
}

namespace {

// The static QTemporaryDir lives until the process exits, so the folder outlasts every benchmark
// and is then removed. When VELMARA_BENCH_DATA is set, that folder is used instead and left in
// place.
QString makeData() {
    // VELMARA_BENCH_DATA names a folder to keep the data in between runs.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmara-bench-XXXXXX"));
    const QString keep = qEnvironmentVariable("VELMARA_BENCH_DATA");
    const QString root = keep.isEmpty() ? dir.path() : keep;
    const QString base = root + QStringLiteral("/base/");
    // A kept folder counts as complete once outlist.adb exists. In that case nothing is rebuilt.
    if (!keep.isEmpty() && QFile::exists(base + QStringLiteral("outlist.adb"))) return base;
    // Any partial folder left over is cleared before the sample folder is created anew.
    QDir(base).removeRecursively();
    if (!createDataFolder(base)) throw std::runtime_error("sample folder");

    Table cat(schemaOf(TableId::Cat)), uncat(schemaOf(TableId::UnCat));
    Table users(schemaOf(TableId::Users)), counts(schemaOf(TableId::Counts));
    Operation catOp(cat), uncatOp(uncat), usersOp(users), countsOp(counts);
    // Each category c gets one subcategory with the same code that points back to c.
    for (int c = 1; c <= kCategories; ++c) {
        cat.insert(catOp,
                   {{0, c}, {1, QStringLiteral("Категория %1").arg(c)}, {2, c * 4099 % 0xFFFFFF}});
        uncat.insert(uncatOp, {{0, c}, {1, c}, {2, QStringLiteral("<не указано>")}});
    }
    for (int u = 1; u <= kUsers; ++u)
        users.insert(usersOp, {{0, u}, {1, QStringLiteral("Пользователь %1").arg(u)}});
    // Account a belongs to user (a - 1) % kUsers + 1. Every fourth account has rate 90 and the
    // rest have rate 1.
    for (int a = 1; a <= kAccounts; ++a) {
        counts.insert(countsOp, {{F::Counts::Code, a},
                                 {F::Counts::User, (a - 1) % kUsers + 1},
                                 {F::Counts::Name, QStringLiteral("Счёт %1").arg(a)},
                                 {F::Counts::Long, QStringLiteral("руб.")},
                                 {F::Counts::Kurs, Money::fromUnits(a % 4 == 0 ? 90 : 1)},
                                 {F::Counts::Sum, Money::fromUnits(100000)}});
    }
    // The small tables are committed before anything is written. The expenses skip Operation and
    // go through the bulk loader instead.
    for (Operation* op : {&catOp, &uncatOp, &usersOp, &countsOp})
        op->commit();
    Table rash(schemaOf(TableId::Rash));
    fillExpenses(rash, kExpenses);
    // Each table is written under its schema's file name. The first failure throws with the
    // store's message.
    for (Table* t : {&cat, &uncat, &users, &counts, &rash}) {
        Status s = FileStore::writeFile(base + t->schema().fileName, *t);
        if (!s) throw std::runtime_error(s.message().toStdString());
    }
    return base;
}

}  // namespace

const QString& benchDataPath() {
    // Initialised on the first call only. If makeData throws, the static stays uninitialised and
    // the next call tries again.
    static const QString path = makeData();
    return path;
}

// Reads the second field of /proc/self/statm, the resident pages, and multiplies it by the page
// size. It returns 0 if the file cannot be opened or both fields cannot be read.
long residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace velmara::bench
