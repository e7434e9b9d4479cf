// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-cli, run as the built program over a sample data folder: its
// report texts and points are the computation's, its errors have their
// statuses, and it never changes the folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/text_file.h"
#include "ledger/exchange_files.h"
#include "ledger/list_filters.h"
#include "reports/report.h"
#include "settings/options.h"
#include "settings/settings_table.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "store/sqlite.h"
#include "store/table_view.h"
#include "support/changes.h"
#include "support/page_tools.h"
#include "support/reports.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Result of one run. status is -1 when the process did not end normally. outBytes keeps the raw
// standard output for byte comparisons with files, and out is the same output decoded as UTF-8.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

class CliTest : public ::testing::Test {
  protected:
    // Builds the sample folder under base/ and stores three settings in it. A fixture constructor
    // cannot use ASSERT, so any failure throws and the test is reported as failed.
    CliTest() {
        if (!createDataFolder(dir.path() + QStringLiteral("base/")))
            throw std::runtime_error("sample");
        // The family keeps its filters, so the program starts with Марина
        // (user 2), and counts in euro; one of Андрей's expenses has no date.
        Database db(dir.path() + QStringLiteral("base/"));
        if (!db.loadAll()) throw std::runtime_error("load");
        test::Changes change(db);
        SetIniBool(change.op(), QStringLiteral("cbSaveFilters"), true);
        SetIniInt(change.op(), QStringLiteral("UserName"), 2);
        SetIniText(change.op(), QStringLiteral("eVal"), QStringLiteral("EUR"));
        if (!change.commit()) throw std::runtime_error("commit");
    }

    // Runs the built program, whose path comes from the VELMARA_CLI macro. --home points it at the
    // fixture folder unless withHome is false. It waits up to 30 seconds and takes the exit code
    // only on a normal exit.
    CliRun cli(QStringList args, bool withHome = true) {
        if (withHome) args = QStringList{QStringLiteral("--home"), dir.path()} + args;
        QProcess p;
        p.start(QStringLiteral(VELMARA_CLI), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        CliRun r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.outBytes = p.readAllStandardOutput();
        r.out = QString::fromUtf8(r.outBytes);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The computation over the same folder, as the program would run it.
    ReportResult compute(const ReportInfo& report, ReportParams p) {
        Database db(dir.path() + QStringLiteral("base/"));
        EXPECT_TRUE(db.loadAllReadOnly().isOk());
        p.formats = Formats::fromSystem();
        p.currency = QStringLiteral("EUR");
        return runReport(db, report, p);
    }

    // Ends every line with a newline, as the program prints them; an empty list gives an empty
    // string.
    static QString joined(const QStringList& lines) {
        QString s;
        for (const QString& l : lines)
            s += l + QLatin1Char('\n');
        return s;
    }

    test::TempFolder dir;
};

// Matches the --today value given to the program, so both sides date the report the same way.
const QDate kToday(2025, 12, 3);

TEST_F(CliTest, EveryReportPrintsThePagesTextAndPointsAndLeavesTheFolderAsItWas) {
    const auto before = test::snapshotFolder(dir.path());
    for (const ReportInfo& info : reportList()) {
        // Every report runs twice, once for user 2 (the stored user) and once for all users.
        for (bool all : {false, true}) {
            QStringList args{QStringLiteral("--today"), QStringLiteral("2025-12-03"),
                             QStringLiteral("report"), info.title};
            ReportParams p;
            p.now = QDateTime(kToday, QTime(0, 0));
            p.allUsers = all;
            p.userCode = 2;
            switch (info.input) {
                case ReportInput::None:
                    break;
                case ReportInput::Month:
                    // The argument forms differ on purpose: separate values for month, the "="
                    // form for year, and a dd.MM.yyyy date for --from with an ISO date for --to.
                    args << QStringLiteral("--month") << QStringLiteral("11")
                         << QStringLiteral("--year") << QStringLiteral("2025");
                    p.month = 11;
                    p.year = 2025;
                    break;
                case ReportInput::Year:
                    args << QStringLiteral("--year=2025");
                    p.year = 2025;
                    break;
                case ReportInput::Interval:
                    args << QStringLiteral("--from") << QStringLiteral("20.11.2025")
                         << QStringLiteral("--to") << QStringLiteral("2025-11-30");
                    p.from = QDate(2025, 11, 20);
                    p.to = QDate(2025, 11, 30);
                    break;
            }
            if (all) args << QStringLiteral("--all-users");
            const ReportResult expected = compute(info, p);
            const CliRun text = cli(args);
            ASSERT_EQ(text.status, 0) << text.err.toStdString();
            EXPECT_EQ(text.out, joined(expected.lines)) << info.title.toStdString();
            EXPECT_TRUE(text.err.isEmpty());

            // Appends --points to args, which then asks for the title lines followed by one line
            // per point.
            const CliRun points = cli(args << QStringLiteral("--points"));
            ASSERT_EQ(points.status, 0) << points.err.toStdString();
            QStringList lines = points.out.split(QLatin1Char('\n'));
            // The output ends with a newline, so the last split piece must be empty; dropping it
            // leaves the real lines.
            ASSERT_EQ(lines.takeLast(), QString());
            ASSERT_EQ(lines.size(), expected.titleLines.size() + qsizetype(expected.points.size()));
            EXPECT_EQ(lines.mid(0, expected.titleLines.size()), expected.titleLines);
            for (size_t i = 0; i < expected.points.size(); ++i) {
                const QStringList cells =
                    lines[expected.titleLines.size() + qsizetype(i)].split(QLatin1Char('\t'));
                // Each point line holds the value, the label and a colour cell that reads "auto"
                // exactly when the point has no colour of its own.
                ASSERT_EQ(cells.size(), 3);
                EXPECT_EQ(cells[0].toDouble(), expected.points[i].value);
                EXPECT_EQ(cells[1], expected.points[i].label);
                EXPECT_EQ(cells[2] == QStringLiteral("auto"), !expected.points[i].color);
            }
        }
    }
    // The snapshot taken before every run must match afterwards, so no report writes to the
    // folder.
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

TEST_F(CliTest, TheDefaultUserAndCurrencyAreThoseTheProgramWouldTake) {
    const CliRun r = cli({QStringLiteral("--today"), QStringLiteral("03.12.2025"),
                          QStringLiteral("report"), QStringLiteral("Расходы за прошлый месяц")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[3], QStringLiteral("Пользователь: Марина"));
    EXPECT_EQ(lines[4], QStringLiteral("Отчет за месяц: Ноябрь 2025 год."));
    EXPECT_EQ(lines[5], QStringLiteral("Дата/время создания отчета: 03.12.2025"));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral(" EUR."))) << r.out.toStdString();

    // --user 1 overrides the stored user.
    const CliRun one = cli({QStringLiteral("--today"), QStringLiteral("2025-12-03"),
                            QStringLiteral("report"), QStringLiteral("Расходы за прошлый месяц"),
                            QStringLiteral("--user"), QStringLiteral("1")});
    EXPECT_EQ(one.out.split(QLatin1Char('\n'))[3], QStringLiteral("Пользователь: Андрей"));
}

TEST_F(CliTest, TheTitlesOneALine) {
    // The titles come in reportList order, one per line.
    const CliRun r = cli({QStringLiteral("reports")});
    ASSERT_EQ(r.status, 0);
    QStringList titles;
    for (const ReportInfo& i : reportList())
        titles << i.title;
    EXPECT_EQ(r.out, joined(titles));
}

TEST_F(CliTest, WrongCommandsSayWhyWithStatusTwo) {
    const QString month = QStringLiteral("Расходы за указанный месяц (выбор)");
    const QString interval = QStringLiteral("Расходы за интервал времени");
    const QString year = QStringLiteral("Доходы за год по месяцам");
    struct Case {
        QStringList args;
        const char* says;
    } cases[] = {
        {{}, "Не указана команда"},
        {{QStringLiteral("reprot")}, "Неизвестная команда"},
        {{QStringLiteral("report"), QStringLiteral("Расходы")}, "Нет отчета \"Расходы\""},
        {{QStringLiteral("report")}, "Не указано название отчета"},
        {{QStringLiteral("report"), month, QStringLiteral("--month"), QStringLiteral("3")},
         "нужны --month M и --year Y"},
        {{QStringLiteral("report"), month, QStringLiteral("--month"), QStringLiteral("13"),
          QStringLiteral("--year"), QStringLiteral("2025")},
         "от 1 до 12"},
        {{QStringLiteral("report"), year, QStringLiteral("--year"), QStringLiteral("20x5")},
         "не является годом"},
        {{QStringLiteral("report"), year, QStringLiteral("--year"), QStringLiteral("2100")},
         "от 1800 до 2099"},
        {{QStringLiteral("report"), interval, QStringLiteral("--from"),
          QStringLiteral("31.02.2025"), QStringLiteral("--to"), QStringLiteral("2025-03-01")},
         "не является датой"},
        {{QStringLiteral("report"), interval, QStringLiteral("--from"),
          QStringLiteral("2025-03-01")},
         "нужны --from DATE и --to DATE"},
        {{QStringLiteral("report"), QStringLiteral("Остаток на счетах пользователя"),
          QStringLiteral("--year"), QStringLiteral("2025")},
         "не нужен период"},
        {{QStringLiteral("report"), QStringLiteral("Остаток на счетах пользователя"),
          QStringLiteral("--user"), QStringLiteral("9")},
         "Нет пользователя с кодом 9"},
        {{QStringLiteral("report"), QStringLiteral("Остаток на счетах пользователя"),
          QStringLiteral("--user"), QStringLiteral("1"), QStringLiteral("--all-users")},
         "либо --user, либо --all-users"},
        {{QStringLiteral("--today"), QStringLiteral("вчера"), QStringLiteral("reports")},
         "не является датой"},
        {{QStringLiteral("reports"), QStringLiteral("--bogus")}, "Неизвестный параметр"},
        {{QStringLiteral("export"), QStringLiteral("loans")}, "Неизвестный список"},
        {{QStringLiteral("report"), year, QStringLiteral("--year")}, "После --year нужно значение"},
        {{QStringLiteral("report"), year, QStringLiteral("--year"), QStringLiteral("2024"),
          QStringLiteral("--year=2025")},
         "--year указан больше одного раза"},
        {{QStringLiteral("report"), QStringLiteral("Остаток на счетах пользователя"),
          QStringLiteral("--points=yes")},
         "--points не принимает значения"},
        {{QStringLiteral("export"), QStringLiteral("expenses"), QStringLiteral("--month"),
          QStringLiteral("3")},
         "Параметр --month не используется командой \"export\""},
    };
    // Every wrong call ends with status 2, prints nothing on standard output and names its reason
    // on standard error. cli adds --home, so only the case's own arguments are at fault.
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
}

TEST_F(CliTest, ADamagedFolderGivesTheLoadErrorWithStatusOne) {
    // A table file with garbage content makes loading fail before any report runs: status 1, a
    // message naming the file, and the folder left unchanged.
    test::writeFile(dir.file(QStringLiteral("base/counts.adb")), QByteArray("not a table file"));
    const auto before = test::snapshotFolder(dir.path());
    const CliRun r =
        cli({QStringLiteral("report"), QStringLiteral("Остаток на счетах пользователя")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ошибка загрузки базы данных")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("counts.adb"))) << r.err.toStdString();
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);

    test::TempFolder empty;
    const CliRun none =
        cli({QStringLiteral("--home"), empty.path(), QStringLiteral("reports")}, false);
    // The titles need no data, so listing them succeeds even in a home with no data folder; export
    // does need it and fails with status 1.
    EXPECT_EQ(none.status, 0);  // the titles need no data
    const CliRun missing = cli({QStringLiteral("--home"), empty.path(), QStringLiteral("export"),
                                QStringLiteral("expenses")},
                               false);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("не найден"))) << missing.err.toStdString();
}

TEST_F(CliTest, ExportWritesTheProgramsExportFile) {
    Database db(dir.path() + QStringLiteral("base/"));
    ASSERT_TRUE(db.loadAllReadOnly().isOk());
    Options o;
    o.seMonthOut = o.seMonthIn = kToday.month();
    o.seYearOut = o.seYearIn = kToday.year();
    // Builds the expected export the way the program would: filters set for the current month and
    // year of kToday, the incomes list filtered for user 2, and exportLines over its rows.
    OptionsSetProcess(db, o, false, kToday, Formats::fromSystem().shortDateFormat(), 1);
    TableView list(db.tbInList());
    applyListFilter(list, listFilterOf(o, Ledger::Incomes, 2));
    const QStringList lines = exportLines(db, Formats::fromSystem(), Ledger::Incomes, list.rows());
    ASSERT_GT(lines.size(), 1);
    const QString file = dir.file(QStringLiteral("out/dohod_export.csv"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("out"))));
    const QString expectedFile = dir.file(QStringLiteral("expected.csv"));
    // Written through writeTextLines, so the byte comparisons below include the program's file
    // encoding and line ends.
    ASSERT_TRUE(writeTextLines(expectedFile, lines));

    const CliRun toFile =
        cli({QStringLiteral("--today"), QStringLiteral("2025-12-03"), QStringLiteral("export"),
             QStringLiteral("incomes"), QStringLiteral("-o"), file});
    // With -o, nothing goes to standard output and the file matches byte for byte.
    ASSERT_EQ(toFile.status, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(test::readFile(file), test::readFile(expectedFile));
    const CliRun toOut = cli({QStringLiteral("--today"), QStringLiteral("2025-12-03"),
                              QStringLiteral("export"), QStringLiteral("incomes")});
    ASSERT_EQ(toOut.status, 0);
    EXPECT_EQ(toOut.outBytes, test::readFile(expectedFile));

    // The program does not create missing folders for -o; a path under one fails with status 1.
    const CliRun unwritable =
        cli({QStringLiteral("export"), QStringLiteral("expenses"), QStringLiteral("-o"),
             dir.file(QStringLiteral("no/such/folder/x.csv"))});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("Не удалось записать файл")));
}

// -o never replaces what an export must not: a table of the data folder,
// a folder, a pipe or a device, nor a link into the data folder. A link to
// a file outside is written through; the link stays a link.
TEST_F(CliTest, ExportRefusesTargetsItMustNotReplace) {
    const QString base = dir.path() + QStringLiteral("base/");
    const QString outside = dir.file(QStringLiteral("elsewhere.csv"));
    test::writeFile(outside, "старое");
    ASSERT_TRUE(QFile::link(outside, dir.file(QStringLiteral("to-elsewhere.csv"))));
    ASSERT_TRUE(
        QFile::link(base + QStringLiteral("counts.adb"), dir.file(QStringLiteral("to-counts"))));
    ASSERT_TRUE(
        QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("dangling"))));
    // A named pipe, one of the non-regular targets that must be refused.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe"))).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder"))));
    struct Case {
        const char* name;
        QString target;
        const char* why;
    };
    const Case refused[] = {
        {"a table of the data folder", base + QStringLiteral("counts.adb"), "папке данных"},
        {"a new name in the data folder", base + QStringLiteral("export.csv"), "папке данных"},
        {"a link to a table", dir.file(QStringLiteral("to-counts")), "папке данных"},
        {"a link that leads nowhere", dir.file(QStringLiteral("dangling")), "не на обычный файл"},
        {"a pipe", dir.file(QStringLiteral("pipe")), "не обычный файл"},
        {"a folder", dir.file(QStringLiteral("folder")), "не обычный файл"},
        {"a device", QStringLiteral("/dev/null"), "не обычный файл"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each refused target is checked against its own snapshot, so a partly written file or a
        // replaced link would show here.
        const auto before = test::snapshotFolder(dir.path());
        const CliRun r = cli(
            {QStringLiteral("export"), QStringLiteral("expenses"), QStringLiteral("-o"), c.target});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.why))) << r.err.toStdString();
        EXPECT_EQ(test::snapshotFolder(dir.path()), before);
    }
    // The refusal left /dev/null in place and still not a regular file.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());

    // Writing through a link to a file outside the data folder replaces that file's contents with
    // the export, whose header starts with "Code; CatPont", while the link itself stays a link.
    const CliRun through =
        cli({QStringLiteral("export"), QStringLiteral("expenses"), QStringLiteral("-o"),
             dir.file(QStringLiteral("to-elsewhere.csv"))});
    ASSERT_EQ(through.status, 0) << through.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("to-elsewhere.csv"))).isSymLink());
    EXPECT_TRUE(test::readFile(outside).startsWith("Code; CatPont"));
    const CliRun fresh = cli({QStringLiteral("export"), QStringLiteral("expenses"),
                              QStringLiteral("-o"), dir.file(QStringLiteral("new.csv"))});
    EXPECT_EQ(fresh.status, 0);
    EXPECT_TRUE(test::readFile(dir.file(QStringLiteral("new.csv"))).startsWith("Code; CatPont"));
}

// check: silent with status 0 on a sound folder, in either file format; one
// line per finding and status 1 on a damaged one; never a change.
TEST_F(CliTest, CheckSaysWhatIsDamagedAndChangesNothing) {
    const QString base = dir.path() + QStringLiteral("base/");
    // On the sound sample, check prints nothing on either stream and exits with 0.
    const CliRun sound = cli({QStringLiteral("check")});
    EXPECT_EQ(sound.status, 0) << sound.out.toStdString();
    EXPECT_TRUE(sound.out.isEmpty());
    EXPECT_TRUE(sound.err.isEmpty());

    // Two faults at once: one bit flipped in inlist.adb, and an expense in outlist.adb pointing at
    // user 9, a code that does not exist.
    test::flipBit(base + QStringLiteral("inlist.adb"), 4096 + 50, 6);
    {
        sql::Connection c;
        ASSERT_TRUE(c.open(base + QStringLiteral("outlist.adb"), SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(c.exec(QStringLiteral("UPDATE tbRash SET UserPoint = 9 WHERE Code = 3")));
    }
    // Taken after the damage, so it shows that check leaves even a damaged folder exactly as it
    // found it.
    const auto before = test::snapshotFolder(dir.path());
    const CliRun damaged = cli({QStringLiteral("check")});
    EXPECT_EQ(damaged.status, 1);
    const QStringList lines = damaged.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << damaged.out.toStdString();  // references wait for whole tables
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("inlist.adb: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("контрольная сумма страницы 2")));
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);

    // A second, sound folder that holds only the reference fault, so here the reference finding is
    // printed: one line naming the file, the record, the field and the missing target.
    ASSERT_TRUE(createDataFolder(dir.file(QStringLiteral("other/base/"))));
    {
        sql::Connection c;
        ASSERT_TRUE(
            c.open(dir.file(QStringLiteral("other/base/outlist.adb")), SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(c.exec(QStringLiteral("UPDATE tbRash SET UserPoint = 9 WHERE Code = 3")));
    }
    const CliRun reference =
        cli({QStringLiteral("--home"), dir.file(QStringLiteral("other")), QStringLiteral("check")},
            false);
    EXPECT_EQ(reference.status, 1);
    EXPECT_EQ(reference.out,
              QStringLiteral("outlist.adb: запись с кодом 3: поле UserPoint ссылается на запись с "
                             "кодом 9, которой нет в файле \"users.adb\"\n"));

    // An extra word or an option that check does not take is a usage error with status 2.
    const CliRun extra = cli({QStringLiteral("check"), QStringLiteral("all")});
    EXPECT_EQ(extra.status, 2);
    const CliRun option = cli({QStringLiteral("check"), QStringLiteral("--month"), "3"});
    EXPECT_EQ(option.status, 2);
}

// Files of the program's first format are read as they are and stay so.
TEST_F(CliTest, AFolderOfTheFirstFormatIsReadAndNotConverted) {
    const QString base = dir.path() + QStringLiteral("base/");
    // The export of the current files is the reference for the rewritten folder.
    const CliRun now = cli({QStringLiteral("--today"), QStringLiteral("2025-12-03"),
                            QStringLiteral("export"), QStringLiteral("incomes")});
    ASSERT_EQ(now.status, 0);
    // Every stored table is read and written back in the first file format; tables that are not
    // stored are skipped.
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        if (!sc.stored()) continue;
        Table t(sc);
        ASSERT_TRUE(FileStore::readFile(base + sc.fileName, t));
        ASSERT_TRUE(
            FileStore::writeFile(base + sc.fileName, t, {}, FileStore::kFirstFormatVersion));
    }
    const auto before = test::snapshotFolder(dir.path());
    const CliRun old = cli({QStringLiteral("--today"), QStringLiteral("2025-12-03"),
                            QStringLiteral("export"), QStringLiteral("incomes")});
    ASSERT_EQ(old.status, 0) << old.err.toStdString();
    // The same bytes come out of the old files, and the snapshot proves they were not rewritten
    // into the current format.
    EXPECT_EQ(old.outBytes, now.outBytes);
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

TEST_F(CliTest, HelpDescribesTheCommands) {
    // Help needs no data folder and exits with 0; the text must mention each command, the main
    // options and the two listed phrases.
    const CliRun r = cli({QStringLiteral("--help")}, false);
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"reports", "report", "export", "check", "--points", "--all-users", "--today", "--version",
          "Остатки счетов не проверяются", "Коды завершения"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(word))) << word;
}

}  // namespace
}  // namespace velmara
