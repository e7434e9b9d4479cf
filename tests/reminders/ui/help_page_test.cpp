// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ui/help_page.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/main_form.h"
#include "common/tips_request.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// Copies the delivered help pages into `target`, as an install puts them
// beside the program.
void copyHelp(const QString& target) {
    const QString source = QStringLiteral(VELMARA_HELP_DIR) + QLatin1Char('/');
    QDir().mkpath(target + QStringLiteral("img"));
    for (const QString& sub : {QString(), QStringLiteral("img/")}) {
        for (const QString& f : QDir(source + sub).entryList(QDir::Files))
            QFile::copy(source + sub + f, target + sub + f);
    }
}

class HelpTest : public ::testing::Test {
  protected:
    HelpTest() : w(QDate(2013, 3, 15), false) {
        w.ui.onShown<TipsRequest>([] {}, true);
    }
    std::unique_ptr<TMainForm> open() {
        auto f = std::make_unique<TMainForm>(w.s());
        f->deferredStart();
        return f;
    }
    QString shownPage(TMainForm& f) { return f.pcMain()->currentWidget()->objectName(); }
    QTextBrowser* browser(TMainForm& f) { return test::child<QTextBrowser>(&f, "wbHelp"); }
    test::TestWorld w;
};

// Each help button of the pages shows its page of the help, on the page
// "Справка", and the left panel then marks that page as chosen.
TEST_F(HelpTest, EachHelpButtonOpensItsPage) {
    copyHelp(w.programPath() + QStringLiteral("help/"));
    auto f = open();
    const struct {
        int leftPanel;
        const char* button;
        const char* file;
        const char* anchor;
    } cases[] = {
        {1, "SpeedButton22", "1.htm", ""},     {2, "SpeedButton28", "2.htm", ""},
        {4, "SpeedButton30", "4.htm", ""},     {4, "SpeedButton31", "4.htm", ""},
        {5, "SpeedButton32", "5.htm", ""},     {5, "SpeedButton33", "5.htm", ""},
        {5, "SpeedButton34", "5.htm", ""},     {6, "SpeedButton42", "6.htm", ""},
        {3, "SpeedButton29", "3.htm", ""},     {3, "SpeedButton36", "3.htm", ""},
        {3, "SpeedButton37", "3.htm", "dolg"}, {6, "SpeedButton35", "8.htm", ""},
        {9, "SpeedButton51", "11.htm", ""},    {7, "SpeedButton41", "7.htm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        f->LeftPanelClick(c.leftPanel);
        QToolButton* b = test::child<QToolButton>(f->pcMain()->widget(c.leftPanel - 1), c.button);
        EXPECT_EQ(b->toolTip(), QStringLiteral("Справка по данному разделу (F1)"));
        b->click();
        EXPECT_EQ(shownPage(*f), QStringLiteral("tsHelp"));
        EXPECT_EQ(f->LastLeftPanel(), 8);
        const QUrl src = browser(*f)->source();
        EXPECT_EQ(src.fileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(src.fragment(), QString::fromLatin1(c.anchor));
        EXPECT_FALSE(browser(*f)->toPlainText().contains(QStringLiteral("не найдена")));
        EXPECT_FALSE(browser(*f)->documentTitle().isEmpty());
    }
    f->RunHelp(11);
    EXPECT_EQ(browser(*f)->source().fileName(), QStringLiteral("11.htm"));

    // Coming to the page by its left-panel button shows the contents, and
    // "Назад" goes back through the pages seen.
    f->LeftPanelClick(1);
    test::child<QToolButton>(f.get(), "pl8")->click();
    EXPECT_EQ(browser(*f)->source().fileName(), QStringLiteral("index.html"));
    auto* back = test::child<QToolButton>(f.get(), "sbHelpBack");
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(browser(*f)->source().fileName(), QStringLiteral("11.htm"));
}

// F1 shows the help page of the page shown; on the help itself, the
// contents.
TEST_F(HelpTest, F1ShowsTheHelpOfThePageShown) {
    copyHelp(w.programPath() + QStringLiteral("help/"));
    auto f = open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const struct {
        int leftPanel;
        const char* file;
    } cases[] = {{1, "1.htm"}, {4, "4.htm"}, {5, "5.htm"}, {9, "11.htm"}, {8, "index.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        f->LeftPanelClick(c.leftPanel);
        QTest::keyClick(f.get(), Qt::Key_F1);
        EXPECT_EQ(shownPage(*f), QStringLiteral("tsHelp"));
        EXPECT_EQ(browser(*f)->source().fileName(), QString::fromLatin1(c.file));
    }
}

// A link of a page followed in the viewer leads to the page it names.
TEST_F(HelpTest, LinksAreFollowedInTheViewer) {
    copyHelp(w.programPath() + QStringLiteral("help/"));
    auto f = open();
    f->LeftPanelClick(8);
    QTextBrowser* b = browser(*f);
    b->setSource(QUrl(QStringLiteral("3.htm#dolg")));
    EXPECT_EQ(b->source().fileName(), QStringLiteral("3.htm"));
    EXPECT_EQ(b->source().fragment(), QStringLiteral("dolg"));
    b->setSource(QUrl(QStringLiteral("https://example.org/")));
    ASSERT_EQ(w.ui.opened().size(), 1);  // a web address goes to the browser
    EXPECT_EQ(w.ui.opened().front(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(b->source().fileName(), QStringLiteral("3.htm"));
}

// Without the help folder the viewer says what is missing and where.
TEST_F(HelpTest, AMissingPageIsSaidSo) {
    auto f = open();
    f->RunHelp(1);
    EXPECT_EQ(shownPage(*f), QStringLiteral("tsHelp"));
    const QString text = browser(*f)->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Страница справки не найдена")));
    EXPECT_TRUE(text.contains(w.programPath() + QStringLiteral("help/1.htm")));
}

// With only the contents there, a missing page is reported in the viewer,
// and "Содержание" brings the contents back.
TEST_F(HelpTest, TheContentsComeBackAfterAMissingPage) {
    const QString folder = w.programPath() + QStringLiteral("help/");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMARA_HELP_DIR "/index.html"),
                            folder + QStringLiteral("index.html")));
    auto f = open();
    f->RunHelp(2);
    EXPECT_TRUE(browser(*f)->toPlainText().contains(QStringLiteral("Страница справки не найдена")));
    test::child<QToolButton>(f.get(), "sbHelpIndex")->click();
    EXPECT_EQ(browser(*f)->source().fileName(), QStringLiteral("index.html"));
    EXPECT_FALSE(browser(*f)->toPlainText().contains(QStringLiteral("не найдена")));
    EXPECT_TRUE(browser(*f)->toPlainText().contains(QStringLiteral("Разделы программы")));
}

}  // namespace
}  // namespace velmara
