// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "accounts/transfer.h"
#include "backup/backup.h"
#include "backup/restore.h"
#include "common/formats.h"
#include "settings/settings_table.h"
#include "store/file_store.h"
#include "store/record_codes.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"
#include "users/password.h"

namespace velmara {
namespace {

const QDate kToday(2013, 3, 15);

// A program start over a sample folder that was never opened.
struct Start {
    explicit Start(bool firstStart) : w(kToday, false) {
        w.s().isFRun = firstStart;
        createProgram(w.s());
    }
    test::TestWorld w;
    Database& db() { return *w.db; }
};

// Every stored table's records, field by field, for comparing two loads.
QStringList dump(Database& db) {
    QStringList out;
    for (int i = 0; i < kMainTableCount; ++i) {
        Table& t = db.table(static_cast<TableId>(i));
        for (Row r : t.allRows()) {
            QStringList cells;
            for (int f = 0; f < static_cast<int>(t.schema().fields.size()); ++f) {
                const Value v = t.value(r, f);
                cells << (v.isDate()    ? v.toDate().toString(Qt::ISODate)
                          : v.isMoney() ? v.toMoney().toString()
                          : v.isInt()   ? QString::number(v.toInt())
                          : v.isBool()  ? QString::number(v.toBool())
                          : v.isReal()  ? QString::number(v.toReal())
                                        : v.toText());
            }
            out << t.name() + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    out.sort();
    return out;
}

TEST(ProgramStart, FirstStartMovesTheSampleToToday) {
    Start st(true);
    Table& rash = st.db().tbRash();
    // In loaded (code) order: today, yesterday, ...
    for (int code = 1; code <= 21; ++code) {
        const Row r = *rash.findCode(code);
        const QDate d = kToday.addDays(-(code - 1));
        EXPECT_EQ(rash.date(r, F::Rash::Date), d) << code;
        EXPECT_EQ(rash.intOr(r, F::Rash::Month, 0), d.month());
        EXPECT_EQ(rash.intOr(r, F::Rash::Year, 0), d.year());
    }
    Table& in = st.db().tbInList();
    for (int code = 1; code <= 6; ++code) {
        EXPECT_EQ(in.date(*in.findCode(code), F::InList::Date), kToday.addDays(-(code - 1)));
    }
    for (Table* plan : {&st.db().tbRashPlan(), &st.db().tbDohodPlan()}) {
        for (Row r : plan->allRows()) {
            EXPECT_EQ(plan->intOr(r, F::Plan::Month, 0), 3);
            EXPECT_EQ(plan->intOr(r, F::Plan::Year, 0), 2013);
        }
    }
    // The date order of this first start is the list page's own
    // (LedgerWindowTest.OnlyTheFirstStartShowsTheListsByDate).
    EXPECT_EQ(st.w.s().options.seMonthOut, 3);
    EXPECT_EQ(st.w.s().options.seYearIn, 2013);
    EXPECT_EQ(currentUserCode(st.db()), 1);
    // The new dates are on disk.
    auto again = st.w.reopen();
    EXPECT_EQ(again->tbRash().date(*again->tbRash().findCode(1), F::Rash::Date), kToday);
}

TEST(ProgramStart, LaterStartsAndBiggerDataAreNotRedated) {
    Start later(false);
    EXPECT_EQ(later.db().tbRash().date(*later.db().tbRash().findCode(1), F::Rash::Date),
              QDate(2025, 11, 30));
    // A first start with 22 expenses leaves the dates alone too.
    test::TestWorld w(kToday, true);
    test::Changes change(*w.db);
    w.db->tbRash().insert(change.op(), {{F::Rash::Code, 22},
                                        {F::Rash::Date, QDate(2020, 1, 1)},
                                        {F::Rash::Month, 1},
                                        {F::Rash::Year, 2020}});
    ASSERT_TRUE(change.commit());
    test::TestWorld fresh(kToday, false);
    QFile::remove(fresh.dataPath() + "outlist.adb");
    QFile::copy(w.dataPath() + "outlist.adb", fresh.dataPath() + "outlist.adb");
    fresh.s().isFRun = true;
    createProgram(fresh.s());
    EXPECT_EQ(fresh.db->tbRash().date(*fresh.db->tbRash().findCode(1), F::Rash::Date),
              QDate(2025, 11, 30));
}

// The disk refuses the first start's moving of the sample: the person is
// told why, the start goes on, and the sample keeps its own dates.
TEST(ProgramStart, AFirstStartThatCannotMoveTheSampleSaysSo) {
    test::FaultyVfs::install();
    test::TestWorld w(kToday, false);
    w.session.reset();
    w.db = std::make_unique<Database>(w.dataPath(), test::FaultyVfs::name());
    w.session = std::make_unique<Session>(*w.db, w.clock, w.ui, w.programPath());
    w.s().isFRun = true;
    test::FaultyVfs::failAfter(0);
    createProgram(w.s());
    test::FaultyVfs::heal();
    ASSERT_FALSE(w.db->DBLoadError());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.startsWith(
        QStringLiteral("Не удалось перенести примеры записей на сегодняшние даты.")));
    EXPECT_GT(w.ui.messages()[0].text.size(), 60);  // and why
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(w.db->tbRash().date(*w.db->tbRash().findCode(1), F::Rash::Date), QDate(2025, 11, 30));
    auto again = w.reopen();
    EXPECT_EQ(again->tbRash().date(*again->tbRash().findCode(1), F::Rash::Date),
              QDate(2025, 11, 30));
}

TEST(ProgramStart, StartAndCloseKeepEverything) {
    QStringList before;
    {
        Start st(false);
        before = dump(st.db());
        bool tips = false;
        EXPECT_EQ(deferredStart(st.w.s(), &tips), StartOutcome::Run);
        EXPECT_TRUE(tips);
        closeProgram(st.w.s());
        auto again = st.w.reopen();
        QStringList after = dump(*again);
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const QString& l) { return l.startsWith("tbSets:"); }),
                    after.end());
        before.erase(std::remove_if(before.begin(), before.end(),
                                    [](const QString& l) { return l.startsWith("tbSets:"); }),
                     before.end());
        // The start showed the sample's reminders due on the 15th (those of
        // the 5th and the 1st) and noted the month in them; nothing else
        // changed.
        for (QString& l : before) {
            if (l.startsWith("tbShow:1|") || l.startsWith("tbShow:3|")) {
                ASSERT_TRUE(l.endsWith("|-1")) << l.toStdString();
                l.chop(2);
                l += QString::number(st.w.clock.today().month());
            }
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(QFile::exists(st.w.programPath() + "velmara.ini"));
        EXPECT_TRUE(QFile::exists(st.w.dataPath() + "nac.adb"));
        EXPECT_TRUE(GetIniParam(*again, QStringLiteral("cbSaveFilters")).found);
    }
}

TEST(ProgramStart, AFailureToSaveAtCloseIsShownNotPassedOver) {
    Start st(false);
    // "nac.adb" cannot be written where a folder stands in its place.
    QFile::remove(st.w.dataPath() + "nac.adb");
    ASSERT_TRUE(QDir().mkpath(st.w.dataPath() + "nac.adb/x"));
    closeProgram(st.w.s());
    ASSERT_EQ(st.w.ui.messages().size(), 1u);
    EXPECT_TRUE(st.w.ui.messages()[0].text.contains(QStringLiteral("nac.adb")));
    EXPECT_EQ(st.w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
}

TEST(ProgramStart, SettingsSurviveARestart) {
    test::TestWorld w(kToday, false);
    w.s().isFRun = false;
    createProgram(w.s());
    Options& o = w.s().options;
    o.cbSaveFilters = true;
    o.seMonthOut = 1;
    o.seYearOut = 2012;
    o.cbOutListAll = false;
    o.formWidth = -1;
    o.isSovetShow = false;
    closeProgram(w.s());

    Database db2(w.dataPath());
    Session s2(db2, w.clock, w.ui, w.programPath());
    s2.isFRun = false;
    createProgram(s2);
    EXPECT_EQ(s2.options.seMonthOut, 1);
    EXPECT_EQ(s2.options.seYearOut, 2012);
    EXPECT_FALSE(s2.options.cbOutListAll);
    EXPECT_EQ(s2.options.formWidth, 1055);
    EXPECT_FALSE(s2.options.isSovetShow);
}

TEST(ProgramStart, AMissingFileIsReportedAndNothingIsWritten) {
    test::TestWorld w(kToday, false);
    QFile::remove(w.dataPath() + "uncat.adb");
    const auto before = test::snapshotFolder(w.dataPath());
    w.s().isFRun = true;
    createProgram(w.s());
    EXPECT_TRUE(w.db->DBLoadError());
    EXPECT_EQ(deferredStart(w.s(), nullptr), StartOutcome::Close);
    ASSERT_EQ(w.ui.messages().size(), 1u);
    // What failed is named after the message of old.
    EXPECT_EQ(w.ui.messages()[0].text,
              QStringLiteral("Ошибка загрузки базы данных!\r\n\r\nФайл \"uncat.adb\" не найден"));
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Критическая ошибка"));
    closeProgram(w.s());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST(ProgramStart, TheStartPasswordIsAsked) {
    struct Case {
        const char* typed;
        bool runs;
    };
    for (Case c : {Case{"ключ", true}, Case{"rk.x", true}, Case{"ключ2", false}, Case{"", false}}) {
        Start st(false);
        Options& o = st.w.s().options;
        o.cbInPWD = true;
        o.startPassword = hashStartPassword(QStringLiteral("ключ"), "salt", 100);
        st.w.ui.answerPassword(QString::fromUtf8(c.typed));
        EXPECT_EQ(deferredStart(st.w.s(), nullptr) == StartOutcome::Run, c.runs) << c.typed;
        EXPECT_EQ(st.w.ui.passwordPrompts(), QStringList{QStringLiteral("Введите пароль:")});
        if (!c.runs) {
            EXPECT_EQ(st.w.ui.messageTexts(), QStringList{QStringLiteral("Пароль не верен!")});
        }
    }
}

TEST(ProgramStart, BackupAtLaterStartsOnly) {
    for (bool first : {true, false}) {
        Start st(first);
        st.w.s().options.cbRCopy = true;
        st.w.s().options.seRCopy = 0;
        deferredStart(st.w.s(), nullptr);
        EXPECT_EQ(QFile::exists(st.w.programPath() + "RCopy/2013-03-15/outlist.adb"), !first);
    }
}

// A folder of the first format (no page checksums) is copied and then
// converted at its first start with this version; a crash half way leaves
// files of both formats, and the next start goes on. Records and ids stay.
TEST(ProgramStart, AFolderOfTheFirstFormatIsCopiedThenConvertedOnce) {
    test::TestWorld w(kToday, false);
    QStringList records;
    {
        Database db(w.dataPath());
        ASSERT_TRUE(db.loadAll());
        records = dump(db);
    }
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        if (!sc.stored()) continue;
        Table t(sc);
        ASSERT_TRUE(FileStore::readFile(w.dataPath() + sc.fileName, t));
        ASSERT_TRUE(FileStore::writeFile(w.dataPath() + sc.fileName, t, {},
                                         FileStore::kFirstFormatVersion));
    }
    // The crash: two files converted, one conversion left unfinished.
    ASSERT_TRUE(FileStore::convertFile(w.dataPath() + "cat.adb", schemaOf(TableId::Cat)));
    ASSERT_TRUE(FileStore::convertFile(w.dataPath() + "counts.adb", schemaOf(TableId::Counts)));
    test::writeFile(w.dataPath() + "outlist.adb.compact", "не до конца");

    createProgram(w.s());
    ASSERT_FALSE(w.db->DBLoadError()) << w.db->loadErrorText().toStdString();
    EXPECT_EQ(dump(*w.db), records);
    EXPECT_TRUE(w.db->filesInFirstFormat().isEmpty());
    EXPECT_FALSE(QFile::exists(w.dataPath() + "outlist.adb.compact"));
    // The copy made first holds the folder as it was, loadable beside it.
    const QString copy = w.programPath() + "RCopy/2013-03-15-before-upgrade/";
    ASSERT_TRUE(QFile::exists(copy + "outlist.adb"));
    Database beside(copy);
    ASSERT_TRUE(beside.loadAllReadOnly());
    EXPECT_EQ(dump(beside), records);
    int version = 0;
    ASSERT_TRUE(FileStore::formatVersionOf(copy + "outlist.adb", &version));
    EXPECT_EQ(version, FileStore::kFirstFormatVersion);
    // Converted once: the next start copies and converts nothing.
    test::TestWorld::Restart again(w);
    createProgram(again.s());
    EXPECT_FALSE(again.db().DBLoadError());
    EXPECT_FALSE(QFile::exists(w.programPath() + "RCopy/2013-03-15-before-upgrade-2"));
}

// At a load error with backup copies at hand, the message asks whether to
// restore one; the restore chosen puts the copy in place and the program
// starts anew over it. Without copies, or answered No, it only closes.
TEST(ProgramStart, ALoadErrorOffersTheRestoreOfACopy) {
    test::TestWorld w(kToday, false);
    createProgram(w.s());
    ASSERT_TRUE(RunRCopy(*w.db, w.ui, w.s().options, kToday, w.programPath(), true));
    const auto sound = test::snapshotFolder(w.programPath() + "RCopy/2013-03-15");
    w.ui.clearRecords();
    test::writeFile(w.dataPath() + "counts.adb", "испорчен");

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        test::TestWorld::Restart start(w);
        createProgram(start.s());
        ASSERT_TRUE(start.db().DBLoadError());
        if (yes) {
            start.ui().answerYes();  // restore?
            start.ui().onDialog<RestoreRequest>([](const RestoreRequest& r) {
                EXPECT_EQ(r.copies.size(), 1u);
                return RestoreChoice{r.copies.front().path};
            });
            start.ui().answerYes();  // replace the data?
        } else {
            start.ui().answerNo();
        }
        const StartOutcome outcome = deferredStart(start.s(), nullptr);
        ASSERT_FALSE(start.ui().questionsAsked().empty());
        const QString asked = start.ui().questionsAsked()[0].text;
        EXPECT_TRUE(
            asked.startsWith(QStringLiteral("Ошибка загрузки базы данных!\r\n\r\nФайл "
                                            "\"counts.adb\"")))
            << asked.toStdString();
        EXPECT_TRUE(asked.endsWith(QStringLiteral("Восстановить данные из резервной копии?")));
        EXPECT_EQ(outcome, yes ? StartOutcome::Restart : StartOutcome::Close);
        closeProgram(start.s());
    }
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), sound);
    EXPECT_EQ(test::readFile(w.programPath() + "RCopy/2013-03-15-before-restore/counts.adb"),
              QByteArray("испорчен"));
}

// Something other than a file in the place of a text file (a pipe would make
// every read wait for ever) is said at the start; the program goes on.
TEST(ProgramStart, TextFilesThatAreNoFilesAreToldAndNotWaitedOn) {
    test::TestWorld w(kToday, false);
    for (const char* name : {"memout.lst", "countout.txt"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(w.dataPath() + name).constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(w.programPath() + "velmara.ini").constData(), 0644), 0);
    createProgram(w.s());
    ASSERT_FALSE(w.db->DBLoadError());
    EXPECT_EQ(deferredStart(w.s(), nullptr), StartOutcome::Run);
    QStringList warnings;
    for (const auto& m : w.ui.messages()) {
        if (m.caption == QStringLiteral("Предупреждение")) warnings << m.text;
    }
    ASSERT_EQ(warnings.size(), 1);
    for (const char* name : {"memout.lst", "countout.txt", "velmara.ini"})
        EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(name))) << name;
    // A transfer commits, its log lines wait; the close writes no layout over
    // the pipe.
    const TransferDone done = applyTransfer(*w.db, TransferResult{1, 2, Money::fromUnits(1), "1"},
                                            Formats(), QDateTime(kToday, QTime(12, 0)));
    EXPECT_FALSE(done.logged);
    EXPECT_EQ(w.db->tbCountOutDue().liveCount(), 1);
    closeProgram(w.s());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(w.programPath() + "velmara.ini").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // nac.adb as a pipe is a load error naming it.
    test::TestWorld other(kToday, false);
    ASSERT_EQ(::mkfifo(QFile::encodeName(other.dataPath() + "nac.adb").constData(), 0644), 0);
    createProgram(other.s());
    ASSERT_TRUE(other.db->DBLoadError());
    EXPECT_TRUE(other.db->loadErrorText().contains(QStringLiteral("\"nac.adb\"")));
}

}  // namespace
}  // namespace velmara
