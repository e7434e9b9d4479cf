// SPDX-License-Identifier: GPL-3.0-or-later
// The report page in the real main window: choosing, running, the chart's
// view, saving the picture and the text, printing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/main_form.h"
#include "common/dates.h"
#include "common/tips_request.h"
#include "reports/report_requests.h"
#include "reports/ui/month_dialog.h"
#include "reports/ui/report_chart.h"
#include "reports/ui/report_select_dialog.h"
#include "reports/ui/reports_page.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/table.h"
#include "support/qt_print.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

// A Cyrillic letter typed into a control (QTest types Latin keys only).
void typeLetter(QWidget* w, const QString& letter) {
    // The letter travels only as the event's text, with Key_unknown as the key code, and a press
    // and a release are sent as one real keystroke would send them.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(w, &release);
}

// Four separate dialogs: the default choice confirmed with the button, a click on a radio button
// that chooses at once, the rule among several marked buttons, and a cancel that leaves no answer.
TEST(ReportChooserTest, ChoiceWithoutAClickAClickAndACancel) {
    {
        TfmReportSelect d{ReportSelectRequest{}};
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор отчета..."));
        // Seventeen buttons, matching the seventeen entries of the page's combo box checked
        // further down.
        EXPECT_EQ(d.findChildren<QRadioButton*>().size(), 17);
        EXPECT_TRUE(child<QRadioButton>(&d, "rb1")->isChecked());
        // Nothing was clicked, so the answer comes from "rb1", which is marked when the dialog
        // opens.
        child<QPushButton>(&d, "bOK")->click();
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->DlgReportTitle, QStringLiteral("Расходы за текущий месяц"));
    }
    {
        TfmReportSelect d{ReportSelectRequest{}};
        // The dialog is shown first so that the later isVisible check can prove the click closed
        // it.
        d.show();
        child<QRadioButton>(&d, "rb5")->click();  // chooses at once
        EXPECT_FALSE(d.isVisible());
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->DlgReportTitle, QStringLiteral("Доходы за текущий месяц"));
    }
    {
        // Every group keeps a marked button: "Выбор" takes the marked one of
        // the highest rank in the chooser's order of choice, here "rb12"
        // before "rb8" (which the list shows after it) and "rb5".
        TfmReportSelect d{ReportSelectRequest{}};
        // setChecked is used instead of click, because a click would choose and close at once, as
        // in the block above.
        for (const char* name : {"rb8", "rb5", "rb12"})
            child<QRadioButton>(&d, name)->setChecked(true);
        child<QPushButton>(&d, "bOK")->click();
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->DlgReportTitle, QStringLiteral("Кредит - сводный отчет"));
    }
    {
        TfmReportSelect d{ReportSelectRequest{}};
        d.show();
        child<QPushButton>(&d, "bCancel")->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.answer());
    }
}

// Each case traces the proposal: 20 May 2013 goes back two months to March 2013. 28 February would
// go back to December 2012, but the year is kept and January is proposed. 1 March gives January, 5
// January stays on January, and 12 December 2026 gives October.
TEST(MonthChooserTest, ProposesTwoMonthsBackButNeverLastYear) {
    struct Case {
        QDate today;
        QString month;
        int year;
    };
    const Case cases[] = {
        {QDate(2013, 5, 20), QStringLiteral("Март"), 2013},
        {QDate(2013, 3, 1), QStringLiteral("Январь"), 2013},
        {QDate(2013, 2, 28), QStringLiteral("Январь"), 2013},
        {QDate(2013, 1, 5), QStringLiteral("Январь"), 2013},
        {QDate(2026, 12, 12), QStringLiteral("Октябрь"), 2026},
    };
    for (const Case& c : cases) {
        TfmCurMonth d{CurMonthRequest{c.today}};
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор месяца"));
        EXPECT_EQ(child<QComboBox>(&d, "cbMonth")->currentText(), c.month)
            << c.today.toString().toStdString();
        EXPECT_EQ(child<QSpinBox>(&d, "seYear")->value(), c.year)
            << c.today.toString().toStdString();
    }
    // A fresh dialog checks the year's range, and that the month box takes no typed text.
    TfmCurMonth d{CurMonthRequest{QDate(2013, 5, 20)}};
    auto* year = child<QSpinBox>(&d, "seYear");
    EXPECT_EQ(year->minimum(), 1800);
    EXPECT_EQ(year->maximum(), 2099);
    EXPECT_FALSE(child<QComboBox>(&d, "cbMonth")->isEditable());
    // The combo box is not editable and the letter does not move the selection, so March stays.
    typeLetter(child<QComboBox>(&d, "cbMonth"), QStringLiteral("Д"));  // swallowed
    EXPECT_EQ(child<QComboBox>(&d, "cbMonth")->currentText(), QStringLiteral("Март"));
    // Index 6 is the seventh entry, and the answer reports month 7, so the months' zero-based
    // index becomes a one-based month number.
    child<QComboBox>(&d, "cbMonth")->setCurrentIndex(6);
    year->setValue(2012);
    // "BitBtn1" accepts the dialog and "BitBtn2", further down, cancels it, leaving no answer.
    child<QPushButton>(&d, "BitBtn1")->click();
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->ReportMonth, 7);
    EXPECT_EQ(d.answer()->ReportYear, 2012);

    TfmCurMonth cancelled{CurMonthRequest{QDate(2013, 5, 20)}};
    child<QPushButton>(&cancelled, "BitBtn2")->click();
    EXPECT_FALSE(cancelled.answer());
}

// The main window over the sample folder, on the report page.
class ReportsPageTest : public ::testing::Test {
  protected:
    // A do-nothing handler for the tips request is registered before the window is built. The
    // report page is then reached through the "pl7" tool button, as a user would reach it.
    explicit ReportsPageTest(QDate today = QDate(2013, 3, 15)) : w(today, false) {
        w.ui.onShown<TipsRequest>([] {}, true);
        form = std::make_unique<TMainForm>(w.s());
        child<QToolButton>(form.get(), "pl7")->click();
        page = child<ReportsPage>(form.get(), "tsMainRep");
    }
    // findText needs an exact title. The ASSERT fails the test and leaves only this helper, so the
    // caller goes on running.
    void choose(const QString& title) {
        auto* cb = child<QComboBox>(page, "cbRep");
        const int i = cb->findText(title);
        ASSERT_GE(i, 0) << title.toStdString();
        cb->setCurrentIndex(i);
    }
    void run() { child<QPushButton>(page, "bGetReport")->click(); }
    // Collects the report text line by line, in the order the list widget shows it.
    QStringList memo() const {
        auto* m = child<QListWidget>(page, "memoRep");
        QStringList lines;
        for (int i = 0; i < m->count(); ++i)
            lines << m->item(i)->text();
        return lines;
    }
    ReportChart* chart() const { return child<ReportChart>(page, "Rep"); }
    // The name is appended directly to the program path, with no separator added here.
    QString file(const QString& name) const { return w.programPath() + name; }

    // Declared before the form, so the form, built from w.s(), is destroyed first, while the world
    // it uses still exists.
    test::TestWorld w;
    std::unique_ptr<TMainForm> form;
    ReportsPage* page = nullptr;
};

TEST_F(ReportsPageTest, AMonthReportRunsThroughTheNamedControlsAndShowsItsText) {
    // Seventeen entries, the same count as the chooser dialog's radio buttons.
    EXPECT_EQ(child<QComboBox>(page, "cbRep")->count(), 17);
    // The combo box ignores typed text, so the first entry stays selected.
    typeLetter(child<QComboBox>(page, "cbRep"), QStringLiteral("Д"));  // typing is swallowed
    EXPECT_EQ(child<QComboBox>(page, "cbRep")->currentText(),
              QStringLiteral("Расходы за текущий месяц"));
    EXPECT_EQ(child<QTabWidget>(page, "pcRep")->currentIndex(), 0);
    choose(QStringLiteral("Расходы за текущий месяц"));
    run();
    const QStringList lines = memo();
    // Requires at least eight lines before lines[0] and lines[2] are read; on failure the whole
    // text is printed.
    ASSERT_GE(lines.size(), 8) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("<===== Отчет ====>"));
    EXPECT_EQ(lines[2], QStringLiteral("Тип отчета: Расходы за текущий месяц"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Отчет за месяц: Март 2013 год.")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("ИТОГО: ")));
    // A month report has a one-line chart title and draws no bars. The start panel "pStart" is
    // hidden once a report has run.
    ASSERT_EQ(chart()->content().title.size(), 1);
    EXPECT_TRUE(chart()->content().title[0].startsWith(
        QStringLiteral("Расходы за текущий месяц (Март 2013 год.) ИТОГО: ")));
    EXPECT_FALSE(chart()->content().barsActive);
    EXPECT_FALSE(child<QWidget>(page, "pStart")->isVisible());
}

// Two ways to open the chooser: the "SpeedButton38" tool button and the "N9" action. An answer
// sets the combo box and is kept in the options, and a cancel changes nothing.
TEST_F(ReportsPageTest, TheChooserSetsTheTitleAndACancelKeepsIt) {
    w.ui.answerDialog<ReportSelectRequest>(
        ReportSelectResult{QStringLiteral("Доходы за текущий месяц")});
    child<QToolButton>(page, "SpeedButton38")->click();
    EXPECT_EQ(child<QComboBox>(page, "cbRep")->currentText(),
              QStringLiteral("Доходы за текущий месяц"));
    EXPECT_TRUE(memo().isEmpty());  // choosing does not run
    // A nullopt answer stands for a cancelled chooser.
    w.ui.answerDialog<ReportSelectRequest>(std::nullopt);
    child<QAction>(page, "N9")->trigger();
    EXPECT_EQ(child<QComboBox>(page, "cbRep")->currentText(),
              QStringLiteral("Доходы за текущий месяц"));
    EXPECT_EQ(w.s().options.cbRep, QStringLiteral("Доходы за текущий месяц"));
}

class JanuaryReportsTest : public ReportsPageTest {
  protected:
    // Today is 10 January 2013, so "last month" has to cross into the previous year.
    JanuaryReportsTest() : ReportsPageTest(QDate(2013, 1, 10)) {}
};

// January 2013 minus one month gives December 2012, with both the month and the year stepping
// back.
TEST_F(JanuaryReportsTest, ThePreviousMonthOfJanuaryIsDecemberOfTheYearBefore) {
    choose(QStringLiteral("Расходы за прошлый месяц"));
    run();
    EXPECT_TRUE(memo().contains(QStringLiteral("Отчет за месяц: Декабрь 2012 год.")))
        << memo().join('\n').toStdString();
}

// Three prompt answers are queued in order. "20l3" holds a letter and "1799" is refused, each
// producing one "Ошибка" message and a new prompt. The third, " 2012 ", is accepted with its
// spaces ignored. allAnswersUsed proves the prompt was asked exactly three times.
TEST_F(ReportsPageTest, TheYearPromptTakesOnlyAYearAndSaysSoOtherwise) {
    choose(QStringLiteral("Расходы за год по месяцам"));
    // The text tab is put in front first, so that the check further down shows that a run brings
    // the chart tab (index 0) back.
    child<QTabWidget>(page, "pcRep")->setCurrentIndex(1);
    w.ui.answerPrompt(QStringLiteral("20l3"));
    w.ui.answerPrompt(QStringLiteral("1799"));
    w.ui.answerPrompt(QStringLiteral(" 2012 "));
    run();
    EXPECT_EQ(w.ui.messages().size(), 2u);
    for (const auto& m : w.ui.messages())
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.allAnswersUsed());
    EXPECT_TRUE(memo().contains(QStringLiteral("Отчетный год: 2012")));
    // A year report fills twelve bars instead of a pie, and the first bar is labelled with the
    // name of month 1.
    EXPECT_TRUE(chart()->content().barsActive);
    ASSERT_EQ(chart()->content().bars.size(), 12u);
    EXPECT_EQ(chart()->content().bars[0].label, MonthName(1));
    EXPECT_EQ(child<QTabWidget>(page, "pcRep")->currentIndex(), 0);  // the chart in front

    // A cancelled prompt leaves both outputs empty.
    w.ui.clearRecords();
    w.ui.answerPrompt(std::nullopt);
    run();
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_TRUE(chart()->content().bars.empty());
    EXPECT_TRUE(chart()->content().title.isEmpty());
    EXPECT_TRUE(w.ui.messages().empty());
}

// A report is run first so that the memo has text, and its emptying can only come from the
// cancelled month chooser.
TEST_F(ReportsPageTest, ACancelledMonthChooserComputesNothing) {
    choose(QStringLiteral("Расходы за текущий месяц"));
    run();
    ASSERT_FALSE(memo().isEmpty());
    choose(QStringLiteral("Доход минус расход"));
    w.ui.answerDialog<CurMonthRequest>(std::nullopt);
    run();
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_TRUE(chart()->content().pie.empty());

    // The handler checks that the dialog receives today's date, and answers February 2013.
    w.ui.onDialog<CurMonthRequest>([](const CurMonthRequest& r) -> std::optional<CurMonthResult> {
        EXPECT_EQ(r.today, QDate(2013, 3, 15));
        return CurMonthResult{2, 2013};
    });
    run();
    EXPECT_TRUE(memo().contains(QStringLiteral("Отчет за месяц: Февраль 2013 год")));
    // Two slices are expected even when one of them is zero.
    ASSERT_EQ(chart()->content().pie.size(), 2u);  // "Расход" and "Доход", also when 0
}

// The label actions act as a group: turning "mnSum" off gives names only, and "mnProc" gives
// percents. "N21" switches to names with values while "mnProc" stays checked.
TEST_F(ReportsPageTest, LabelModesAndTheViewButtons) {
    auto* sum = child<QAction>(page, "mnSum");
    auto* proc = child<QAction>(page, "mnProc");
    EXPECT_TRUE(sum->isChecked());
    sum->trigger();
    EXPECT_FALSE(sum->isChecked());
    EXPECT_EQ(chart()->look().labels(), ChartLook::Labels::Name);
    sum->trigger();
    proc->trigger();
    EXPECT_FALSE(sum->isChecked());
    EXPECT_TRUE(proc->isChecked());
    EXPECT_EQ(chart()->look().labels(), ChartLook::Labels::Percent);
    child<QAction>(page, "N21")->trigger();
    EXPECT_TRUE(proc->isChecked());
    EXPECT_EQ(chart()->look().labels(), ChartLook::Labels::NameAndValue);

    auto* legend = child<QAction>(page, "mnLegend");
    EXPECT_TRUE(legend->isChecked());
    legend->trigger();
    EXPECT_FALSE(chart()->look().legend());
    EXPECT_FALSE(legend->isChecked());

    // Four presses of the "down" button give 285, and twelve presses of "SpeedButton24" then give
    // 375. The normal view puts back elevation 315 and rotation 0.
    auto* down = child<QToolButton>(page, "SpeedButton23");
    for (int i = 0; i < 4; ++i)
        down->click();
    EXPECT_EQ(chart()->look().elevation(), 285);
    for (int i = 0; i < 12; ++i)
        child<QToolButton>(page, "SpeedButton24")->click();
    EXPECT_EQ(chart()->look().elevation(), 375);
    child<QToolButton>(page, "SpeedButton27")->click();
    EXPECT_EQ(chart()->look().rotation(), 350);
    child<QToolButton>(page, "sbRepNormal")->click();
    EXPECT_EQ(chart()->look().elevation(), 315);
    EXPECT_EQ(chart()->look().rotation(), 0);
}

// The "N10" action sorts the slices by falling value, so 10, 30 and 20 become Б (30), В (20), А
// (10).
TEST_F(ReportsPageTest, SortedSlicesStayInOrderUntilTheNormalView) {
    ChartContent c;
    c.pie = {{10, QStringLiteral("А"), {}},
             {30, QStringLiteral("Б"), {}},
             {20, QStringLiteral("В"), {}}};
    chart()->setContent(c);
    child<QAction>(page, "N10")->trigger();
    auto labels = [&] {
        QStringList l;
        for (const ChartItem& i : chart()->content().pie)
            l << i.label;
        return l;
    };
    EXPECT_EQ(labels(), (QStringList{"Б", "В", "А"}));
    // The sorting stays on, so new content arriving from a later run is ordered too.
    chart()->setContent(c);  // a later run is put in order too
    EXPECT_EQ(labels(), (QStringList{"Б", "В", "А"}));
    // The normal view turns sorting off without reordering the slices already shown; only the next
    // content keeps its given order А, Б, В.
    child<QToolButton>(page, "sbRepNormal")->click();
    EXPECT_EQ(labels(), (QStringList{"Б", "В", "А"}));  // present slices keep their places
    chart()->setContent(c);
    EXPECT_EQ(labels(), (QStringList{"А", "Б", "В"}));
}

TEST_F(ReportsPageTest, TheTextIsSavedAsUtf8WithCrLfAndAnEmptyListAsAnEmptyFile) {
    // With nothing run yet the list is empty, and saving it produces a file of zero bytes, with no
    // line break at all.
    child<QAction>(page, "N4")->trigger();
    w.ui.answerSaveFile(file("empty.txt"));
    child<QAction>(page, "mnMemoSave")->trigger();
    QFile empty(file("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray());

    choose(QStringLiteral("Расходы за текущий месяц"));
    run();
    const QStringList lines = memo();
    // The name has no extension, so ".txt" is added. Every line, the last included, ends in CR LF,
    // and the text is encoded as UTF-8.
    w.ui.answerSaveFile(file("report"));  // the extension is added
    child<QAction>(page, "mnMemoSave")->trigger();
    QFile saved(file("report.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(),
              (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    // A cancelled dialog writes nothing; a folder that cannot be written is told.
    w.ui.answerSaveFile(std::nullopt);
    // The cancel raises no message, so the single message counted comes from the folder that does
    // not exist.
    child<QAction>(page, "mnMemoSave")->trigger();
    w.ui.answerSaveFile(file("no/such/folder/rep.txt"));
    child<QAction>(page, "mnMemoSave")->trigger();
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
}

// Saved with the name "chart", which gets ".jpg" added. QImageReader checks the bytes themselves,
// not the file name, so a real JPEG is proved.
TEST_F(ReportsPageTest, TheChartIsWrittenAsAJpegThatReadsBack) {
    choose(QStringLiteral("Расходы за год по месяцам"));
    w.ui.answerPrompt(QStringLiteral("2013"));
    run();
    w.ui.answerSaveFile(file("chart"));
    child<QAction>(page, "mnRepSaveBMP")->trigger();
    QImageReader reader(file("chart.jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    // The decoded image has the same size as the chart's picture.
    EXPECT_EQ(back.size(), chart()->picture().size());
    // Every fourth pixel in both directions is sampled, and those with HSV saturation above 60 are
    // counted as coloured.
    int coloured = 0;
    for (int y = 0; y < back.height(); y += 4)
        for (int x = 0; x < back.width(); x += 4)
            if (QColor(back.pixel(x, y)).hsvSaturation() > 60) ++coloured;
    EXPECT_GT(coloured, 100);  // the bars are drawn, not a blank page
    // No "temp.bmp" file is left behind, and the save raises no message.
    EXPECT_FALSE(QFile::exists(file("temp.bmp")));
    EXPECT_TRUE(w.ui.messages().empty());
}

// The page boxes of a PDF written by Qt: one "[0 0 w h]" per page.
std::vector<std::pair<double, double>> pdfPages(const QByteArray& pdf) {
    // fromLatin1 maps each byte to one character, so binary streams inside the PDF cannot stop the
    // search. The \b and [^s] keep the "/Pages" tree node from counting as a page. The lazy match
    // then takes the nearest MediaBox starting at 0 0 and captures its width and height.
    std::vector<std::pair<double, double>> pages;
    static const QRegularExpression box(
        QStringLiteral(R"(/Type /Page\b[^s][\s\S]*?/MediaBox \[\s*0 0 ([\d.]+) ([\d.]+)\s*\])"));
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return pages;
}

TEST_F(ReportsPageTest, ThePrintIsOneLandscapePageTitledForTheProgram) {
    choose(QStringLiteral("Расходы за текущий месяц"));
    run();
    const QString pdf = file("print.pdf");
    QString docName;
    // The choice callback records the document name already set on the printer, and asks for
    // portrait. The landscape check further down shows the page sets the orientation after this
    // callback returns.
    page->setPrinterChoice([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageOrientation(QPageLayout::Portrait);
        docName = p.docName();
        return true;
    });
    child<QToolButton>(page, "sbRepPrint")->click();
    EXPECT_EQ(docName, QStringLiteral("Велмара. Печать отчета."));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto pages = pdfPages(bytes);
    ASSERT_EQ(pages.size(), 1u);
    // Width greater than height means the single page came out landscape.
    EXPECT_GT(pages[0].first, pages[0].second);  // landscape
    EXPECT_TRUE(w.ui.messages().empty());

    // A cancelled print dialog prints nothing.
    QFile::remove(pdf);
    // A callback returning false stands for a cancelled dialog; the "N7" action is a second way to
    // print.
    page->setPrinterChoice([](QPrinter&) { return false; });
    child<QAction>(page, "N7")->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
}

// The pictures of the chart: a pie of the sample's expenses and the bars of
// a year, drawn as on screen. With VELMARA_CHART_PICTURES set to a folder
// they are written there (the README's picture comes from here).
TEST_F(ReportsPageTest, TheChartIsDrawnWithItsSlicesLabelsAndLegend) {
    // A wide date range and all users, so every sample expense enters the report.
    child<QDateEdit>(page, "eRepDate1")->setDate(QDate(2000, 1, 1));
    child<QDateEdit>(page, "eRepDate2")->setDate(QDate(2030, 12, 31));
    child<QCheckBox>(page, "cbRepAllUsers")->setChecked(true);
    choose(QStringLiteral("Расходы за интервал времени"));
    run();
    ASSERT_GE(chart()->content().pie.size(), 3u) << memo().join('\n').toStdString();
    // The progress bar reaching 100 is set by the computation itself.
    EXPECT_EQ(child<QProgressBar>(page, "pgRep")->value(), 100);  // told by the computation
    EXPECT_FALSE(child<QWidget>(page, "pStart")->isVisible());
    // A copy is kept, because the year run below replaces the chart's content.
    const ChartContent pieContent = chart()->content();
    const QImage pie =
        chartImage(QSize(900, 560), chart()->content(), chart()->look(), QLatin1Char(','));
    // Each slice's value is paired with the colour chartColor gives for its index. stable_sort
    // orders them by falling value, so equal values keep their slice order.
    std::vector<std::pair<double, QColor>> largest;
    for (size_t i = 0; i < chart()->content().pie.size(); ++i) {
        const ChartItem& item = chart()->content().pie[i];
        largest.emplace_back(item.value, chartColor(item, static_cast<int>(i)));
    }
    std::stable_sort(largest.begin(), largest.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The bars of the year with the latest expense of the sample.
    int year = 0;
    // The latest year among the expense rows, with 0 taken where a row has no year.
    for (Row r : w.db->tbRash().allRows())
        year = std::max(year, w.db->tbRash().intOr(r, F::Rash::Year, 0));
    choose(QStringLiteral("Расходы за год по месяцам"));
    w.ui.answerPrompt(QString::number(year));
    run();
    const QImage bars =
        chartImage(QSize(900, 560), chart()->content(), chart()->look(), QLatin1Char(','));

    // The largest slices show in their colours; the bars are twelve months.
    auto near = [](const QImage& image, const QColor& c) {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                        std::abs(p.blue() - c.blue()) <
                    40)
                    ++n;
            }
        return n;
    };
    // Only the two largest slices are checked; the earlier ASSERT guarantees at least three exist.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_GT(near(pie, largest[i].second), 100) << i;
    EXPECT_EQ(chart()->content().bars.size(), 12u);
    // Pictures are written only when the variable is set, and a failed save does not fail the
    // test.
    const QString out = qEnvironmentVariable("VELMARA_CHART_PICTURES");
    if (!out.isEmpty()) {
        pie.save(out + QStringLiteral("/report-pie.png"));
        bars.save(out + QStringLiteral("/report-bars.png"));
        // The narrower pie is drawn from the copy kept before the year run.
        chartImage(QSize(640, 560), pieContent, chart()->look(), QLatin1Char(','))
            .save(out + QStringLiteral("/report-pie-narrow.png"));
    }
}

TEST_F(ReportsPageTest, TheProgramsPrintDialogOpensAndACancelPrintsNothing) {
    QString title;
    // The print dialog runs modally and blocks the click. This timer fires from inside that
    // dialog's event loop, records its title and rejects it; without it the test would hang.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->reject();
        }
    });
    poll.start();
    child<QToolButton>(page, "sbRepPrint")->click();
    EXPECT_EQ(title, QStringLiteral("Печать отчета"));
    EXPECT_TRUE(w.ui.messages().empty());
}

// A window whose settings remember the report choice.
class RememberedReportTest : public ::testing::Test {
  protected:
    // The options are stored in the database before the window is built, so the window reads them
    // when it starts.
    std::unique_ptr<TMainForm> open(const QString& title) {
        Options o = w.s().options;
        o.cbRepSave = true;
        o.cbRep = title;
        o.cbRepAllUsers = false;
        saveOptions(w.s().db, o, w.s().formats.shortDateFormat());
        w.ui.onShown<TipsRequest>([] {}, true);
        return std::make_unique<TMainForm>(w.s());
    }
    test::TestWorld w{QDate(2013, 3, 15), true};
};

TEST_F(RememberedReportTest, TheRememberedTitleAndSwitchAreShown) {
    auto f = open(QStringLiteral("Доходы за интервал времени"));
    EXPECT_EQ(child<QComboBox>(f.get(), "cbRep")->currentText(),
              QStringLiteral("Доходы за интервал времени"));
    EXPECT_FALSE(child<QCheckBox>(f.get(), "cbRepAllUsers")->isChecked());
    // The first date field starts at today, 15 March 2013.
    EXPECT_EQ(child<QDateEdit>(f.get(), "eRepDate1")->date(), QDate(2013, 3, 15));
}

// A remembered text that is no report's title (a report since renamed, a
// file edited by hand) runs no report: the outputs stay empty and nothing
// is said.
TEST_F(RememberedReportTest, ATextThatIsNoTitleRunsNothingAndSaysNothing) {
    // The text matches no entry, so the combo box shows no selection (index -1) and running shows
    // nothing.
    auto f = open(QStringLiteral("Расходы за неделю"));
    EXPECT_EQ(child<QComboBox>(f.get(), "cbRep")->currentIndex(), -1);
    child<QPushButton>(f.get(), "bGetReport")->click();
    EXPECT_TRUE(w.ui.messageTexts().isEmpty()) << w.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(child<QListWidget>(f.get(), "memoRep")->count(), 0);
}

// The command-line companion prints the same text as the page for the same
// report, folder and choices (but for the creation time, which the page
// takes from its clock and the companion leaves out at midnight).
TEST_F(ReportsPageTest, TheCommandLineCompanionPrintsThePagesText) {
    // The companion program is looked for in the same folder as the main program.
    const QString cli =
        QFileInfo(QStringLiteral(VELMARA_PROGRAM)).dir().filePath(QStringLiteral("velmara-cli"));
    ASSERT_TRUE(QFile::exists(cli)) << cli.toStdString();
    // The creation-time line differs between the two outputs, so it is dropped from both before
    // comparing.
    auto withoutStamp = [](QStringList lines) {
        lines.removeIf([](const QString& l) {
            return l.startsWith(QStringLiteral("Дата/время создания отчета: "));
        });
        return lines;
    };
    // The report is run both with and without all users, and each time compared with the
    // companion's output.
    for (bool all : {true, false}) {
        child<QDateEdit>(page, "eRepDate1")->setDate(QDate(2025, 11, 20));
        child<QDateEdit>(page, "eRepDate2")->setDate(QDate(2025, 11, 30));
        child<QCheckBox>(page, "cbRepAllUsers")->setChecked(all);
        choose(QStringLiteral("Расходы за интервал времени"));
        run();
        QStringList args{QStringLiteral("--home"),  w.programPath(),
                         QStringLiteral("--today"), QStringLiteral("2013-03-15"),
                         QStringLiteral("report"),  QStringLiteral("Расходы за интервал времени"),
                         QStringLiteral("--from"),  QStringLiteral("2025-11-20"),
                         QStringLiteral("--to"),    QStringLiteral("30.11.2025")};
        if (all) args << QStringLiteral("--all-users");
        QProcess p;
        p.start(cli, args);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList printed = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The output ends with a newline, so splitting leaves a final empty element, which is
        // checked and removed.
        ASSERT_EQ(printed.takeLast(), QString());
        EXPECT_EQ(withoutStamp(printed), withoutStamp(memo())) << all;
        // More than ten lines, so the comparison is made on a real report and not on two empty
        // outputs.
        EXPECT_GT(memo().size(), 10);
    }
}

}  // namespace
}  // namespace velmara
