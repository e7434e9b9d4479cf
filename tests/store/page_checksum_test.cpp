// SPDX-License-Identifier: GPL-3.0-or-later
// The checksums of the table files' pages: damage anywhere in a file is a
// load error that names the file, never other data; files of the first
// format are read by the readers beside the program and converted by the
// program.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

#include "store/checksum_vfs.h"
#include "store/database.h"
#include "store/file_store.h"
#include "store/sample_data.h"
#include "store/table.h"
#include "support/changes.h"
#include "support/page_tools.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Every record of a table, every field, with its id: what "the same data"
// means.
QStringList dump(const Table& t) {
    QStringList out;
    for (Row r : t.allRows()) {
        QStringList cells{QString::number(t.rid(r))};
        for (int f = 0; f < static_cast<int>(t.schema().fields.size()); ++f) {
            const Value v = t.value(r, f);
            cells << (v.isDate()    ? v.toDate().toString(Qt::ISODate)
                      : v.isMoney() ? QString::number(v.toMoney().raw())
                      : v.isInt()   ? QString::number(v.toInt())
                      : v.isBool()  ? QString::number(v.toBool())
                      : v.isReal()  ? QString::number(v.toReal(), 'g', 17)
                                    : v.toText());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class PageChecksums : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(createDataFolder(base)); }
    test::TempFolder dir;
    QString base = dir.path() + QStringLiteral("base/");
};

// Single-bit flips all over every table file of the sample, and runs of 16
// random bytes: each one is a load error naming the file, or (where a flip
// changes nothing that is read) the very same records. Before the pages had
// checksums, 19 of 434 such flips loaded as other data: an expense of 520,00
// became 520,0004, a year 2026 became 2042.
TEST_F(PageChecksums, DamageAnywhereLoadsTheSameDataOrIsALoadError) {
    std::mt19937 rng(20261213);
    int flips = 0, refused = 0;
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        if (!sc.stored()) continue;
        const QString path = base + sc.fileName;
        const QByteArray good = test::readFile(path);
        Table original(sc);
        ASSERT_TRUE(FileStore::readFile(path, original));
        const QStringList expected = dump(original);
        auto loadsTheSameOrFails = [&](const QString& what) {
            Table t(sc);
            const Status s = FileStore::readFile(path, t);
            ++flips;
            if (!s) {
                ++refused;
                EXPECT_TRUE(s.message().contains(sc.fileName)) << s.message().toStdString();
                EXPECT_EQ(t.liveCount(), 0);
            } else {
                EXPECT_EQ(dump(t), expected)
                    << sc.fileName.toStdString() << ", " << what.toStdString();
            }
            test::writeFile(path, good);
        };
        for (qint64 at = 0; at < good.size(); at += 61) {
            test::flipBit(path, at, static_cast<int>(rng() % 8));
            loadsTheSameOrFails(QStringLiteral("bit at %1").arg(at));
        }
        for (int n = 0; n < 8; ++n) {
            QByteArray bytes = good;
            const qint64 at = static_cast<qint64>(rng() % static_cast<uint32_t>(good.size() - 16));
            for (int k = 0; k < 16; ++k)
                bytes[at + k] = static_cast<char>(rng());
            test::writeFile(path, bytes);
            loadsTheSameOrFails(QStringLiteral("16 bytes at %1").arg(at));
        }
    }
    EXPECT_GT(flips, 1000);
    EXPECT_GT(refused, flips * 9 / 10);
}

// The message says which page of which file lost its checksum, also for a
// file read through the memory map in two halves at once.
TEST_F(PageChecksums, TheMessageNamesTheFileAndThePage) {
    Table tips(schemaOf(TableId::S));
    test::Changes tipsChange(tips);
    for (int i = 1; i <= 1500; ++i)
        tips.insert(tipsChange.op(),
                    {{F::S::Code, i}, {F::S::Memo, QString(3000, QLatin1Char('a' + i % 26))}});
    const QString path = base + QStringLiteral("sovet.adb");
    ASSERT_TRUE(FileStore::writeFile(path, tips));
    ASSERT_GT(QFileInfo(path).size(), 4 * 1024 * 1024);
    for (const qint64 page : {2, 700, 1400}) {
        const QByteArray good = test::readFile(path);
        test::flipBit(path, (page - 1) * 4096 + 1000, 5);
        Table t(schemaOf(TableId::S));
        test::Changes tChange(t);
        const Status s = FileStore::readFile(path, t);
        ASSERT_FALSE(s) << page;
        EXPECT_TRUE(s.message().contains(QStringLiteral("\"sovet.adb\"")))
            << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(QStringLiteral("контрольная сумма страницы %1").arg(page)))
            << s.message().toStdString();
        test::writeFile(path, good);
    }
}

// A whole page in the place of another carries a checksum of its own, made
// for its own place: it does not pass for the page it replaces.
TEST_F(PageChecksums, APageInAnotherPlaceIsCaught) {
    Table cats(schemaOf(TableId::Cat));
    test::Changes catsChange(cats);
    for (int i = 1; i <= 400; ++i)
        cats.insert(catsChange.op(),
                    {{F::Cat::Code, i}, {F::Cat::Name, QStringLiteral("Категория %1").arg(i)}});
    const QString path = base + QStringLiteral("cat.adb");
    ASSERT_TRUE(FileStore::writeFile(path, cats));
    QByteArray bytes = test::readFile(path);
    ASSERT_GE(bytes.size(), 4 * 4096);
    bytes.replace(2 * 4096, 4096, bytes.mid(3 * 4096, 4096));
    test::writeFile(path, bytes);
    Table t(schemaOf(TableId::Cat));
    test::Changes tChange(t);
    EXPECT_FALSE(FileStore::readFile(path, t));
}

// Turning the checks off by changing the header's room for checksums (and
// sealing the pages anew) does not make the file load.
TEST_F(PageChecksums, AHeaderWithoutRoomForChecksumsIsRefused) {
    const QString path = base + QStringLiteral("counts.adb");
    QByteArray bytes = test::readFile(path);
    ASSERT_EQ(static_cast<int>(bytes[20]), kPageChecksumBytes);
    bytes[20] = 0;
    test::writeFile(path, bytes);
    Table t(schemaOf(TableId::Counts));
    test::Changes tChange(t);
    const Status s = FileStore::readFile(path, t);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.message().contains(QStringLiteral("counts.adb")));
}

// The sample folder the build makes, and every file the program writes
// anew, are of the current format.
TEST_F(PageChecksums, TheSampleAndNewFilesCarryChecksums) {
    for (const QString& name : QDir(base).entryList(QDir::Files)) {
        int version = 0;
        ASSERT_TRUE(FileStore::formatVersionOf(base + name, &version));
        EXPECT_EQ(version, FileStore::kFormatVersion) << name.toStdString();
        EXPECT_EQ(static_cast<int>(test::readFile(base + name)[20]), kPageChecksumBytes);
    }
    // A commit writes its pages with their checksums: the file loads with
    // the change, and a flip in any of its pages is caught.
    {
        Database db(base);
        ASSERT_TRUE(db.loadAll());
        Table& rash = db.tbRash();
        test::Changes change(db);
        rash.setValue(change.op(), *rash.findCode(1), F::Rash::Summ, Money::fromUnits(520));
        ASSERT_TRUE(change.commit());
    }
    const QString path = base + QStringLiteral("outlist.adb");
    Table changed(schemaOf(TableId::Rash));
    test::Changes changedChange(changed);
    ASSERT_TRUE(FileStore::readFile(path, changed));
    EXPECT_EQ(changed.money(*changed.findCode(1), F::Rash::Summ), Money::fromUnits(520));
    const QByteArray good = test::readFile(path);
    for (qint64 page = 0; page * 4096 < good.size(); ++page) {
        test::flipBit(path, page * 4096 + 2048, 1);
        Table t(schemaOf(TableId::Rash));
        test::Changes tChange(t);
        EXPECT_FALSE(FileStore::readFile(path, t)) << "page " << page + 1;
        test::writeFile(path, good);
    }
}

// Files of the first format, without checksums: the readers beside the
// program take them as they are, the program's own reading refuses them,
// and the conversion keeps every record under its id.
TEST_F(PageChecksums, FirstFormatFilesAreReadBesideAndConvertedByTheProgram) {
    const QString path = base + QStringLiteral("outlist.adb");
    Table current(schemaOf(TableId::Rash));
    test::Changes currentChange(current);
    ASSERT_TRUE(FileStore::readFile(path, current));
    // Ids with gaps, as deletions leave them.
    current.remove(currentChange.op(), current.allRows()[3]);
    ASSERT_TRUE(FileStore::writeFile(path, current, {}, FileStore::kFirstFormatVersion));
    int version = 0;
    ASSERT_TRUE(FileStore::formatVersionOf(path, &version));
    EXPECT_EQ(version, FileStore::kFirstFormatVersion);
    EXPECT_EQ(static_cast<int>(test::readFile(path)[20]), 0);

    Table beside(schemaOf(TableId::Rash));
    test::Changes besideChange(beside);
    ASSERT_TRUE(FileStore::readFileReadOnly(path, beside));
    const QStringList records = dump(beside);
    Table own(schemaOf(TableId::Rash));
    test::Changes ownChange(own);
    const Status refused = FileStore::readFile(path, own);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.message().contains(QStringLiteral("прежнем формате")));

    ASSERT_TRUE(FileStore::convertFile(path, schemaOf(TableId::Rash)));
    ASSERT_TRUE(FileStore::formatVersionOf(path, &version));
    EXPECT_EQ(version, FileStore::kFormatVersion);
    Table converted(schemaOf(TableId::Rash));
    test::Changes convertedChange(converted);
    ASSERT_TRUE(FileStore::readFile(path, converted));
    EXPECT_EQ(dump(converted), records);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".compact")));
}

}  // namespace
}  // namespace velmara
