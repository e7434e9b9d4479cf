// SPDX-License-Identifier: GPL-3.0-or-later
// What a field may hold, when it is entered and when it is read back: the
// same rules both ways, so the program never writes what it would refuse
// to load.
#include "store/field_rules.h"

#include <gtest/gtest.h>

#include "common/interaction.h"
#include "ledger/reference_books.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/sqlite.h"
#include "store/table.h"
#include "support/changes.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Names are one line in every book: a line break would split the pairs of
// mem.lst and memout.lst, and a control character shows as nothing.
TEST(FieldRules, NamesAndNotesRefuseLineBreaksAndControlCharacters) {
    struct Field {
        TableId table;
        int field;
    };
    const Field lines[] = {
        {TableId::Cat, F::Cat::Name},       {TableId::UnCat, F::UnCat::Name},
        {TableId::InData, F::InData::Name}, {TableId::Users, F::Users::Name},
        {TableId::Counts, F::Counts::Name}, {TableId::Counts, F::Counts::Long},
        {TableId::Credit, F::Credit::Name}, {TableId::IC, F::IC::Name},
        {TableId::Rash, F::Rash::Info},     {TableId::Show, F::Show::Message},
        {TableId::S, F::S::Caption},        {TableId::Sets, F::Sets::Name},
    };
    const QString bad[] = {
        QStringLiteral("Еда\nи напитки"),
        QStringLiteral("Еда\r"),
        QStringLiteral("a\tb"),
        QStringLiteral("a") + QChar(0x7F),
        QStringLiteral("a") + QChar(0x85),
        QStringLiteral("a") + QChar(0x2028),
        QStringLiteral("a") + QChar(0),
        QString(QChar(0xD800)) + QStringLiteral("x"),  // half of a pair
    };
    for (const Field& f : lines) {
        Table t(schemaOf(f.table));
        test::Changes tChange(t);
        for (const QString& text : bad) {
            EXPECT_THROW(t.insert(tChange.op(), {{f.field, text}}), FieldError)
                << t.name().toStdString() << " " << f.field;
        }
        EXPECT_EQ(t.liveCount(), 0);
        // Ordinary names, with a leading U+FEFF among them, are taken.
        t.insert(tChange.op(), {{f.field, QChar(0xFEFF) + QStringLiteral("«Ёлка»")}});
        EXPECT_EQ(t.liveCount(), 1);
    }
    // A tip's text has lines; a setting (a scrambled password) any character.
    Table tips(schemaOf(TableId::S));
    test::Changes tipsChange(tips);
    tips.insert(tipsChange.op(),
                {{F::S::Memo, QStringLiteral("Первая строка\r\nвторая\tс табуляцией")}});
    EXPECT_THROW(tips.insert(tipsChange.op(), {{F::S::Memo, QStringLiteral("звонок") + QChar(7)}}),
                 FieldError);
    Table sets(schemaOf(TableId::Sets));
    test::Changes setsChange(sets);
    sets.insert(setsChange.op(),
                {{F::Sets::StringValue, QStringLiteral("a") + QChar(0x7F) + QChar(1)}});
    EXPECT_EQ(sets.liveCount(), 1);
}

TEST(FieldRules, NumbersMoneyAndDatesStayInTheirRanges) {
    Table rash(schemaOf(TableId::Rash));
    test::Changes rashChange(rash);
    using namespace F::Rash;
    EXPECT_THROW(rash.insert(rashChange.op(), {{Code, 0}}), FieldError);
    EXPECT_THROW(rash.insert(rashChange.op(), {{CountPoint, -1}}), FieldError);
    EXPECT_THROW(rash.insert(rashChange.op(), {{Summ, Money::fromRaw(Money::kMaxRaw + 1)}}),
                 FieldError);
    EXPECT_THROW(
        rash.insert(rashChange.op(), {{Date, QDate(10000, 1, 1)}, {Month, 1}, {Year, 10000}}),
        FieldError);
    // Month and Year repeat the date's.
    EXPECT_THROW(
        rash.insert(rashChange.op(), {{Date, QDate(2026, 3, 1)}, {Month, 2}, {Year, 2026}}),
        FieldError);
    EXPECT_THROW(rash.insert(rashChange.op(), {{Date, QDate(2026, 3, 1)}}), FieldError);
    const Row r = rash.insert(rashChange.op(), {{Code, 1},
                                                {Date, QDate(2026, 3, 1)},
                                                {Month, 3},
                                                {Year, 2026},
                                                {Summ, Money::fromRaw(Money::kMaxRaw)}});
    EXPECT_THROW(rash.update(rashChange.op(), r, {{Date, QDate(2026, 4, 1)}}), FieldError);
    rash.update(rashChange.op(), r, {{Date, QDate(2026, 4, 1)}, {Month, 4}});
    EXPECT_EQ(rash.intOr(r, Month, 0), 4);
    Table cats(schemaOf(TableId::Cat));
    test::Changes catsChange(cats);
    EXPECT_THROW(cats.insert(catsChange.op(), {{F::Cat::Color, 0x1000000}}), FieldError);
    cats.insert(catsChange.op(), {{F::Cat::Code, 1}, {F::Cat::Color, 0xFFFFFF}});
}

// A category name with a line break is refused with the rule's message and
// the name stays as it was (the grid's renaming runs this rule).
TEST(FieldRules, ARenameWithALineBreakIsRefusedWithAMessage) {
    test::TestWorld w;
    Database& db = *w.db;
    const Row r = *db.tbCat().findCode(1);
    const QString before = db.tbCat().text(r, F::Cat::Name);
    EXPECT_FALSE(renameCategory(db, w.ui, r, QStringLiteral("Продукты\nи хозтовары")));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("перевод строки")))
        << w.ui.messages()[0].text.toStdString();
    EXPECT_EQ(db.tbCat().text(r, F::Cat::Name), before);
    EXPECT_EQ(w.reopen()->tbCat().text(*w.reopen()->tbCat().findCode(1), F::Cat::Name), before);
}

// A name that begins with U+FEFF (pasted from another program) keeps it
// through its file: the text is the person's, not a mark of the file.
TEST(FieldRules, ALeadingByteOrderMarkStaysWithTheName) {
    test::TempFolder dir;
    const QString name = QString(QChar(0xFEFF)) + QChar(0xFEFF) + QStringLiteral("Кафе");
    Table cats(schemaOf(TableId::Cat));
    test::Changes catsChange(cats);
    cats.insert(catsChange.op(), {{F::Cat::Code, 1}, {F::Cat::Name, name}});
    ASSERT_TRUE(FileStore::writeFile(dir.file("cat.adb"), cats));
    Table back(schemaOf(TableId::Cat));
    test::Changes backChange(back);
    ASSERT_TRUE(FileStore::readFile(dir.file("cat.adb"), back));
    EXPECT_EQ(back.text(*back.findCode(1), F::Cat::Name), name);
    EXPECT_EQ(back.value(*back.findCode(1), F::Cat::Name), Value(name));
}

// A table whose only record has a high id: two halves of one record used to
// be compared as "records out of order".
TEST(FieldRules, ATableOfOneRecordWithAHighIdLoads) {
    test::TempFolder dir;
    for (const qint64 rid : {qint64{200'000}, qint64{250'000}, FileStore::kMaxRid}) {
        const QString path = dir.file("credit.adb");
        Table empty(schemaOf(TableId::Credit));
        test::Changes emptyChange(empty);
        ASSERT_TRUE(FileStore::writeFile(path, empty));
        {
            sql::Connection c;
            ASSERT_TRUE(c.open(path, SQLITE_OPEN_READWRITE));
            ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO tbCredit(rowid, Code, Name) "
                                              "VALUES(%1, 7, 'Ипотека')")
                                   .arg(rid)));
        }
        Table t(schemaOf(TableId::Credit));
        test::Changes tChange(t);
        const Status s = FileStore::readFile(path, t);
        ASSERT_TRUE(s) << rid << ": " << s.message().toStdString();
        ASSERT_EQ(t.liveCount(), 1);
        EXPECT_EQ(t.rid(t.allRows()[0]), rid);
        EXPECT_EQ(t.text(*t.findCode(7), F::Credit::Name), QStringLiteral("Ипотека"));
    }
}

}  // namespace
}  // namespace velmara
