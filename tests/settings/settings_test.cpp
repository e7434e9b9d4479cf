// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "settings/options.h"
#include "settings/settings_table.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Passed to both the save and the load of options below, so a stored copy date is written and
// parsed with the same day.month.year pattern.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Counts the rows of the settings table whose Name equals the given text exactly; a count above 1
// means a setting was added again instead of updated.
int recordsNamed(Database& db, const QString& name) {
    int n = 0;
    Table& sets = db.tbSets();
    for (Row r : sets.allRows())
        n += sets.text(r, F::Sets::Name) == name ? 1 : 0;
    return n;
}

// Exact-name writes and reads of the settings table, and the neutral values a reader gets from a
// parameter of another kind or from one that is absent.
TEST(SettingsTable, ExactNamesOnlyAndNeutralValues) {
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    SetIniBool(change.op(), QStringLiteral("cbRepSave"), true);
    // cbRepSave is written first and shares the prefix cbRep, so the two writes of cbRep below
    // must update one record of their own and leave cbRepSave alone.
    SetIniText(change.op(), QStringLiteral("cbRep"), QStringLiteral("Расходы по месяцам"));
    SetIniText(change.op(), QStringLiteral("cbRep"), QStringLiteral("Доходы по месяцам"));
    EXPECT_EQ(recordsNamed(db, QStringLiteral("cbRep")), 1);  // not taken for "cbRepSave"
    IniParam rep = GetIniParam(db, QStringLiteral("cbRep"));
    EXPECT_TRUE(rep.found);
    EXPECT_EQ(rep.text, QStringLiteral("Доходы по месяцам"));
    // A parameter stored as text reads back -1 as integer and real and false as boolean.
    EXPECT_EQ(rep.integer, -1);
    EXPECT_EQ(rep.real, -1.0);
    EXPECT_FALSE(rep.boolean);
    EXPECT_TRUE(GetIniParam(db, QStringLiteral("cbRepSave")).boolean);
    // An absent name gives found false with the same -1 integer and an empty text, so callers must
    // check found before trusting a value.
    IniParam none = GetIniParam(db, QStringLiteral("nothing"));
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.integer, -1);
    EXPECT_TRUE(none.text.isEmpty());
    // A quote in a name does not break the filter.
    SetIniInt(change.op(), QStringLiteral("it's"), 5);
    EXPECT_EQ(GetIniParam(db, QStringLiteral("it's")).integer, 5);
}

// With no options stored, loading keeps the caller's fields as they are: seMonthOut stays at the 3
// set here, and lastRCopyDate takes the given today.
TEST(Options, FreshSettingsKeepInitialStates) {
    test::TestWorld w;
    Options o;
    o.seMonthOut = 3;
    const QDate today(2013, 3, 15);
    auto r = OptionsSetProcess(*w.db, o, false, today, kDateFormat, 1);
    EXPECT_FALSE(r.currentUserSet);
    EXPECT_TRUE(o.isSovetShow);
    EXPECT_TRUE(o.startPassword.isEmpty());
    EXPECT_EQ(o.lastRCopyDate, today);
    EXPECT_EQ(o.seMonthOut, 3);
    EXPECT_TRUE(o.cbOutListAll);
}

// Saving twice, as on a second close, must update the records in place. The loop checks that every
// name in the table occurs exactly once.
TEST(Options, WrittenOnceEachAndReadBack) {
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    Options o;
    o.cbSaveFilters = true;
    o.cbRCopy = true;
    o.seRCopy = 3;
    o.seMonthOut = 4;
    o.seYearOut = 2012;
    o.cbOutListFilter = true;
    o.cbInListAll = false;
    o.eVal = QStringLiteral("₽");
    o.formWidth = -1;
    o.grdCountsHeight = 0;
    o.grdOutDataWidths[2] = 150;
    o.lastRCopyDate = QDate(2013, 3, 12);
    o.startPassword = QStringLiteral("pbkdf2-sha256$1$AA==$AA==");
    OptionsSaveProcess(change.op(), o, 2, kDateFormat);
    OptionsSaveProcess(change.op(), o, 2, kDateFormat);  // a second close
    for (Row r : db.tbSets().allRows()) {
        const QString name = db.tbSets().text(r, F::Sets::Name);
        EXPECT_EQ(recordsNamed(db, name), 1) << name.toStdString();
    }
    // The indexed name grdInList-6 is checked on its own as well, so at least that width entry is
    // known to exist, and only once.
    EXPECT_EQ(recordsNamed(db, QStringLiteral("grdInList-6")), 1);

    Options back;
    // Passing false as the first-start flag applies the stored copy date. The user 2 given to the
    // save comes back as the current user.
    auto r = OptionsSetProcess(db, back, false, QDate(2013, 3, 15), kDateFormat, 1);
    EXPECT_TRUE(r.currentUserSet);
    EXPECT_EQ(r.currentUser, 2);
    EXPECT_EQ(back.seMonthOut, 4);
    EXPECT_EQ(back.seYearOut, 2012);
    EXPECT_TRUE(back.cbOutListFilter);
    EXPECT_FALSE(back.cbInListAll);
    EXPECT_EQ(back.eVal, QStringLiteral("₽"));
    // Sizes that cannot be used are replaced by defaults on load: -1 becomes 1055 and 0 becomes
    // 350, while a stored 150 is kept.
    EXPECT_EQ(back.formWidth, 1055);       // stored -1
    EXPECT_EQ(back.grdCountsHeight, 350);  // stored 0
    EXPECT_EQ(back.grdOutDataWidths[2], 150);
    EXPECT_EQ(back.grdOutDataWidths[0], 0);  // a stored 0 leaves the width as it was
    EXPECT_EQ(back.lastRCopyDate, QDate(2013, 3, 12));
    EXPECT_EQ(back.startPassword, o.startPassword);
    EXPECT_EQ(back.seRCopy, 3);

    // The first start ignores the stored copy date.
    Options first;
    OptionsSetProcess(db, first, true, QDate(2013, 3, 15), kDateFormat, 1);
    // With the first-start flag true, the stored 12 March is dropped and the date becomes the
    // given 15 March.
    EXPECT_EQ(first.lastRCopyDate, QDate(2013, 3, 15));
}

// With cbSaveFilters off, the stored list choices are not applied on load.
TEST(Options, WithoutKeepFiltersTheListsOpenOnTheCurrentMonth) {
    test::TestWorld w;
    Options o;
    o.cbSaveFilters = false;
    o.seMonthOut = 1;
    o.cbOutListAll = false;
    test::Changes change(*w.db);
    OptionsSaveProcess(change.op(), o, 3, kDateFormat);
    Options back;
    back.seMonthOut = 3;  // what the start set: the current month
    auto r = OptionsSetProcess(*w.db, back, false, QDate(2013, 3, 15), kDateFormat, 1);
    // The stored seMonthOut 1 is ignored and the caller's 3 stays; cbOutListAll comes back true
    // although false was saved. currentUserSet is false here although user 3 was saved, while the
    // test above, with cbSaveFilters on, read its user back.
    EXPECT_EQ(back.seMonthOut, 3);
    EXPECT_TRUE(back.cbOutListAll);
    EXPECT_FALSE(r.currentUserSet);
}

// A missing file yields the built-in defaults. A save writes the [MainForm] section with CRLF line
// ends and keys such as pPlanRash.Height and grdPlanRash.Columns-0, and loading reads them back.
TEST(IniFile, DefaultsAndRoundTrip) {
    test::TempFolder dir;
    IniLayout missing = LoadIni(dir.file("velmara.ini"));
    EXPECT_EQ(missing.pPlanRashHeight, 330);
    EXPECT_EQ(missing.grdDohodPlanColumns[4], 200);
    EXPECT_EQ(missing.tbRashPlanIndexFieldNames, QStringLiteral("Code"));
    IniLayout l;
    l.pPlanRashHeight = 400;
    l.grdPlanRashColumns = {1, 2, 3, 4, 5};
    l.tbDohodPlanIndexFieldNames = QStringLiteral("CatPont");
    ASSERT_TRUE(SaveIni(dir.file("velmara.ini"), l));
    const QByteArray text = test::readFile(dir.file("velmara.ini"));
    EXPECT_TRUE(
        text.startsWith("[MainForm]\r\npPlanRash.Height=400\r\ngrdPlanRash.Columns-0=1\r\n"));
    IniLayout back = LoadIni(dir.file("velmara.ini"));
    EXPECT_EQ(back.pPlanRashHeight, 400);
    EXPECT_EQ(back.grdPlanRashColumns[4], 5);
    EXPECT_EQ(back.tbDohodPlanIndexFieldNames, QStringLiteral("CatPont"));
    // Damaged values and other sections give defaults.
    test::writeFile(dir.file("velmara.ini"),
                    "[Other]\r\npPlanRash.Height=1\r\n[MainForm]\r\npPlanRash.Height=abc\r\n");
    // The Height of 1 under [Other] is not read, and the non-numeric value under [MainForm] falls
    // back to the default 330.
    EXPECT_EQ(LoadIni(dir.file("velmara.ini")).pPlanRashHeight, 330);
}

}  // namespace
}  // namespace velmara
