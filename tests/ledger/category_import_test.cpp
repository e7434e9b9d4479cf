// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/text_codec.h"
#include "ledger/exchange_files.h"
#include "ledger/reference_books.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// The reference books as text, in code order: "1 Транспорт: 1 <не указано>, 2 Бензин".
QStringList books(Database& d) {
    // A subcategory is listed under the category whose code equals its UnCat::Cat field; a missing
    // field reads as 0.
    Table& cat = d.tbCat();
    Table& unCat = d.tbUnCat();
    std::vector<std::pair<int, QString>> lines;
    for (Row c : cat.allRows()) {
        const int code = cat.intOr(c, F::Cat::Code, 0);
        std::vector<std::pair<int, QString>> subs;
        for (Row u : unCat.rowsWhere(F::UnCat::Cat, code)) {
            subs.push_back(
                {unCat.intOr(u, F::UnCat::Code, 0), QStringLiteral("%1 %2")
                                                        .arg(unCat.intOr(u, F::UnCat::Code, 0))
                                                        .arg(unCat.text(u, F::UnCat::Name))});
        }
        // Sorting the pairs puts subcategories in code order, whatever order the table returns
        // them in.
        std::sort(subs.begin(), subs.end());
        QStringList names;
        for (const auto& s : subs)
            names << s.second;
        lines.push_back(
            {code, QStringLiteral("%1 %2: %3")
                       .arg(code)
                       .arg(cat.text(c, F::Cat::Name), names.join(QStringLiteral(", ")))});
    }
    // Categories get the same sort, so two equal sets of books compare equal even when their rows
    // are stored in another order.
    std::sort(lines.begin(), lines.end());
    QStringList out;
    for (const auto& l : lines)
        out << l.second;
    // Subcategories whose category does not exist.
    for (Row u : unCat.allRows()) {
        // The loop above reaches subcategories only through an existing category, so one whose
        // category code matches no row is listed here; without this, an import that left stray
        // subcategories would still compare equal.
        if (!cat.findCode(unCat.intOr(u, F::UnCat::Cat, 0)))
            out << QStringLiteral("orphan %1").arg(unCat.text(u, F::UnCat::Name));
    }
    return out;
}

// Category and subcategory codes of every expense.
QStringList expenseRefs(Database& d) {
    Table& t = d.tbRash();
    QStringList out;
    for (Row r : t.allRows()) {
        // A missing category or subcategory field shows as -1, so it differs from a stored 0; the
        // sort below makes row order irrelevant.
        out << QStringLiteral("%1:%2/%3")
                   .arg(t.intOr(r, F::Rash::Code, 0))
                   .arg(t.intOr(r, F::Rash::CatPont, -1))
                   .arg(t.intOr(r, F::Rash::UnCatPoint, -1));
    }
    out.sort();
    return out;
}

// Runs the parser alone, without database or dialogs; a parsed category with no subcategories ends
// in ": ".
QStringList parsed(const QString& text) {
    QStringList out;
    for (const ImportedCategory& c : parseCategoryImport(text))
        out << c.name + QStringLiteral(": ") + c.subcategories.join(QStringLiteral(", "));
    return out;
}

class CategoryImportTest : public ::testing::Test {
  protected:
    // Each call overwrites the same import.txt in the test folder and returns its path for the
    // scripted file dialog.
    QString file(const QByteArray& bytes) {
        const QString path = w.dir.file(QStringLiteral("import.txt"));
        test::writeFile(path, bytes);
        return path;
    }

    test::TestWorld w;
    Database& db = *w.db;
};

TEST_F(CategoryImportTest, BlocksReplaceTheCategoriesWithFreshCodes) {
    // The first line and "Бензин [9]" stand before any "===" mark and are skipped. Bracket numbers
    // are not used as codes: codes are given fresh in file order, and each category gets "<не
    // указано>" first. So Транспорт takes 1 with subcategories 1 to 4, and Еда takes 2 with 5 to
    // 7.
    const QByteArray text =
        "Справочник категорий, версия 2\r\n"
        "Бензин [9]\r\n"
        "\r\n"
        "=== Транспорт [3]\r\n"
        "Бензин [1]\r\n"
        "Такси [2]\r\n"
        "Метро [4]\r\n"
        "\r\n"
        "=== Еда [2]\r\n"
        "Хлеб [1]\r\n"
        "Молоко [2]\r\n";
    // The import leaves expense rows alone, so their codes must read the same afterwards.
    const QStringList refs = expenseRefs(db);
    // Both answers are scripted before the call: yes to the warning, then the path for the
    // open-file dialog.
    w.ui.answerYes();
    w.ui.answerOpenFile(file(text));
    ASSERT_TRUE(importCategories(w.s().db, w.s().ui));
    EXPECT_EQ(w.ui.questionsAsked().back().text,
              "Все текущие категории и подкатегории будут удалены!\r\nПродолжить?");
    EXPECT_EQ(w.ui.questionsAsked().back().caption, "Импорт справочников");

    const QStringList want = {
        "1 Транспорт: 1 <не указано>, 2 Бензин, 3 Такси, 4 Метро",
        "2 Еда: 5 <не указано>, 6 Хлеб, 7 Молоко",
    };
    EXPECT_EQ(books(db), want);
    // Seven is the five listed subcategories plus one "<не указано>" per category; the old
    // subcategories are gone.
    EXPECT_EQ(db.tbUnCat().liveCount(), 7);
    // Expenses keep their codes, which now name the imported books.
    EXPECT_EQ(expenseRefs(db), refs);

    // The reopened database is read from the files, so equal books there show the import was
    // written and not only held in memory.
    auto disk = w.reopen();
    EXPECT_EQ(books(*disk), want);
    EXPECT_EQ(expenseRefs(*disk), refs);
}

TEST_F(CategoryImportTest, LinesAreReadByTheirMarks) {
    struct Case {
        const char* what;
        QString text;
        QStringList want;
    };
    // In every case a block starts at "===", its name is what follows the mark up to " [", and the
    // next lines up to an empty line are its subcategories, each also cut at " [".
    const Case cases[] = {
        {"whatever follows \" [\" is cut",
         "=== Дом [1] [2]\nМебель [1] старая\nРемонт\n",
         {"Дом: Мебель, Ремонт"}},
        {"a category line without \" [\" keeps its name", "=== Дом\nМебель [1]\n", {"Дом: Мебель"}},
        {"lines outside a block are skipped",
         "Мусор\n=== А [1]\nб\n\nвне блока\n=== В [2]\n",
         {"А: б", "В: "}},
        {"the mark may stand inside a line", "Раздел === Отдых [7]\nКино\n", {"Отдых: Кино"}},
        {"an empty line ends a block, also with CR LF",
         "=== А\r\nб\r\n\r\nв\r\n=== Г\r\nд",
         {"А: б", "Г: д"}},
        {"no mark, no categories", "Бензин [1]\nТакси [2]\n", {}},
        // Only an empty line ends a block: a line of blanks (an editor's
        // indentation) once dropped every subcategory after it.
        {"a line of blanks neither ends a block nor names a subcategory",
         "=== А [1]\nб\n   \n\t\nв\n\nг\n",
         {"А: б, в"}},
        {"a line of blanks with CR LF", "=== А\r\nб\r\n  \r\nв\r\n", {"А: б, в"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parsed(c.text), c.want);
    }
}

TEST_F(CategoryImportTest, ReadsWindows1251Files) {
    // Each character becomes its Windows-1251 byte; the check that the bytes are not valid UTF-8
    // means the import can only read them right as Windows-1251.
    const QString text = QStringLiteral("=== Транспорт [1]\r\nБензин [1]\r\n");
    QByteArray bytes;
    for (QChar ch : text)
        bytes.append(static_cast<char>(cp1251ByteOf(ch)));
    ASSERT_FALSE(isValidUtf8(bytes));
    w.ui.answerYes();
    w.ui.answerOpenFile(file(bytes));
    ASSERT_TRUE(importCategories(w.s().db, w.s().ui));
    EXPECT_EQ(books(db), QStringList{"1 Транспорт: 1 <не указано>, 2 Бензин"});
}

// A big set of books is imported in one pass (each new code is the next
// one, not found by a search of the table), and the progress is told.
TEST_F(CategoryImportTest, ABigImportTellsItsProgressAndKeepsTheOrder) {
    QByteArray text;
    // Each of the 3000 blocks lists two subcategories; with "<не указано>" added, each category
    // has three, hence 9000, and code 9000 is the last listed one of the last category.
    for (int i = 1; i <= 3000; ++i) {
        text += "=== Категория " + QByteArray::number(i) + "\r\n";
        text += "Первая [1]\r\nВторая [2]\r\n\r\n";
    }
    w.ui.answerYes();
    w.ui.answerOpenFile(file(text));
    ASSERT_TRUE(importCategories(w.s().db, w.s().ui));
    EXPECT_EQ(db.tbCat().liveCount(), 3000);
    EXPECT_EQ(db.tbUnCat().liveCount(), 9000);
    const Row last = *db.tbCat().findCode(3000);
    EXPECT_EQ(db.tbCat().text(last, F::Cat::Name), QStringLiteral("Категория 3000"));
    EXPECT_EQ(db.tbUnCat().text(*db.tbUnCat().findCode(9000), F::UnCat::Name),
              QStringLiteral("Вторая"));
    // The first member of each step may never go down, and the last step must be 3000 of 3000.
    const auto& steps = w.ui.progressSteps();
    ASSERT_GE(steps.size(), 10u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].first, steps[i].first);
    EXPECT_EQ(steps.back(), (std::pair<qint64, qint64>{3000, 3000}));
}

TEST_F(CategoryImportTest, CategoriesStayWhenTheImportDoesNotHappen) {
    struct Case {
        const char* what;
        std::function<void()> script;
        QString message;  // the start of the message shown, if any
    };
    // Each script stops the import a different way: a refusal, a cancelled dialog, an unreadable
    // file, or a file whose contents are refused.
    const Case cases[] = {
        {"answer No", [this] { w.ui.answerNo(); }, QString()},
        {"file dialog cancelled",
         [this] {
             w.ui.answerYes();
             // An empty optional makes the file dialog return no file.
             w.ui.answerOpenFile(std::nullopt);
         },
         QString()},
        {"file cannot be read",
         [this] {
             w.ui.answerYes();
             w.ui.answerOpenFile(w.dir.file(QStringLiteral("missing.txt")));
         },
         QStringLiteral("Не удалось прочитать файл")},
        {"file without a category",
         [this] {
             w.ui.answerYes();
             // Lines without a "===" mark give no category, which the import refuses with a
             // message.
             w.ui.answerOpenFile(file("Бензин [1]\r\nТакси [2]\r\n"));
         },
         QStringLiteral("В файле")},
        {"a name with a control character",
         [this] {
             w.ui.answerYes();
             // The tab in the subcategory name is a control character, and the whole file is
             // refused for it.
             w.ui.answerOpenFile(file("=== Транспорт\r\nБензин\tАИ-95\r\n"));
         },
         QStringLiteral("В файле")},
        {"a pipe instead of a file",
         [this] {
             w.ui.answerYes();
             const QString pipe = w.dir.file(QStringLiteral("pipe.txt"));
             // mkfifo fails when the path exists, so any earlier file of that name goes first.
             // Opening a FIFO for reading blocks until a writer appears, so this case ends with a
             // read failure only if the import does not wait on it.
             QFile::remove(pipe);
             ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
             w.ui.answerOpenFile(pipe);
         },
         QStringLiteral("Не удалось прочитать файл")},
    };
    const QStringList before = books(db);
    const QStringList refs = expenseRefs(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's records are cleared so the message count below covers this case
        // only.
        w.ui.clearRecords();
        c.script();
        EXPECT_FALSE(importCategories(w.s().db, w.s().ui));
        // Every scripted answer must have been asked for, so a case cannot pass by stopping before
        // the step it prepared.
        EXPECT_TRUE(w.ui.allAnswersUsed());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.ui.messages().empty());
        } else {
            ASSERT_EQ(w.ui.messages().size(), 1u);
            EXPECT_TRUE(w.ui.messages()[0].text.startsWith(c.message))
                << w.ui.messages()[0].text.toStdString();
        }
        EXPECT_EQ(books(db), before);
        EXPECT_EQ(expenseRefs(db), refs);
    }
    // After all cases the files still hold the books as they were before.
    EXPECT_EQ(books(*w.reopen()), before);
}

}  // namespace
}  // namespace velmara
