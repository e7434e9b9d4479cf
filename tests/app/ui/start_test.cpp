// SPDX-License-Identifier: GPL-3.0-or-later
// The program started as main() starts it (runProgram): the real main window,
// its start timer and the event loop, with a scripted person.
#include "app/ui/start.h"

#include <qpa/qplatformwindow.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "store/ui/data_grid.h"

#include "app/program.h"
#include "app/session.h"
#include "app/ui/main_form.h"
#include "common/clock.h"
#include "common/tips_request.h"
#include "common/ui/caption_fit.h"
#include "common/ui/qt_interaction.h"
#include "credits/ui/repayment_dialog.h"
#include "ledger/entry_requests.h"
#include "network/update_list.h"
#include "reports/report_run.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/screen.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// Runs the program over `home` and gives up after 20 s, so that a window
// that never closes fails the test instead of hanging it.
int start(const QString& home, const Clock& clock, test::ScriptedInteraction& ui,
          const WindowMade& made = {}) {
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::exit(99);
    });
    watchdog.start(20000);
    const int status = runProgram(home, clock, ui, made);
    EXPECT_FALSE(gaveUp) << "the main window did not close";
    return status;
}

// The caption as the window system shows it: the platform windows (X11,
// Wayland) pass a window's own title through this, which adds the
// application's display name when one is set.
struct PlatformCaption : QPlatformWindow {
    using QPlatformWindow::formatWindowTitle;
};
QString shownCaption(const QString& title) {
    return PlatformCaption::formatWindowTitle(title, QString::fromUtf8(" \xe2\x80\x94 "));
}

// Notes how many messages the person had seen when the window closed.
class CloseWatch : public QObject {
  public:
    explicit CloseWatch(const test::ScriptedInteraction& ui) : ui_(ui) {}
    int messagesAtClose = -1;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close && messagesAtClose < 0)
            messagesAtClose = static_cast<int>(ui_.messages().size());
        return false;
    }

  private:
    const test::ScriptedInteraction& ui_;
};

TEST(ProgramRun, ABadTableFileIsReportedThenTheProgramEndsWritingNothing) {
    struct Case {
        const char* what;
        const char* file;
        QByteArray bytes;  // empty: the file is removed
    };
    for (const Case& c : {Case{"missing", "uncat.adb", {}},
                          Case{"damaged", "outlist.adb", QByteArray("не база данных", 40)}}) {
        SCOPED_TRACE(c.what);
        test::TempFolder home;
        ASSERT_TRUE(createDataFolder(home.path() + "base/"));
        const QString file = home.path() + "base/" + c.file;
        if (c.bytes.isEmpty()) {
            ASSERT_TRUE(QFile::remove(file));
        } else {
            test::writeFile(file, c.bytes);
        }
        const auto before = test::snapshotFolder(home.path());
        FixedClock clock(QDate(2013, 3, 15));
        test::ScriptedInteraction ui;
        CloseWatch watch(ui);
        const int status = start(home.path(), clock, ui, [&watch](Session&, TMainForm& f) {
            f.installEventFilter(&watch);
        });
        EXPECT_NE(status, 0);
        ASSERT_EQ(ui.messages().size(), 1u);
        // The message of old, then the file that failed.
        EXPECT_TRUE(ui.messages()[0].text.startsWith(
            QStringLiteral("Ошибка загрузки базы данных!\r\n\r\nФайл \"") + c.file + "\""))
            << ui.messages()[0].text.toStdString();
        EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Критическая ошибка"));
        EXPECT_EQ(watch.messagesAtClose, 1);  // the window closed after the message
        EXPECT_EQ(test::snapshotFolder(home.path()), before);
    }
}

TEST(ProgramRun, ACrashInTheFirstSessionLeavesTheNextStartAnOrdinaryOne) {
    test::TempFolder home;
    FixedClock clock(QDate(2013, 3, 15));
    const QDate edited(2013, 1, 5);
    std::optional<int> code;  // the expense whose date the person changed

    // The first start on a new folder: the person closes the tips, changes
    // the date of the current expense, and then the program is killed (the
    // event loop ends without the window's close).
    {
        test::ScriptedInteraction ui;
        TMainForm* form = nullptr;
        Session* session = nullptr;
        ui.onDialog<ExpenseEntryRequest>([&](const ExpenseEntryRequest& r) {
            EXPECT_TRUE(r.EditMode);
            ExpenseEntryResult changed{r.record, r.record.DlgCat, r.record.DlgUnCat};
            changed.expense.DlgDate = edited;
            return changed;
        });
        ui.onShown<TipsRequest>([&] {
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(session->isFRun);
                // The record the person edits is the one current in the list.
                code =
                    test::child<DataGrid>(form, "grdOutData")->tableModel()->view().currentCode();
                test::child<QToolButton>(form, "sbREdit")->click();
                QCoreApplication::exit(0);
            });
        });
        start(home.path(), clock, ui, [&](Session& s, TMainForm& f) {
            session = &s;
            form = &f;
        });
        ASSERT_TRUE(code);
        EXPECT_TRUE(ui.allAnswersUsed());
    }

    // The next start, in the next month.
    clock.setToday(QDate(2013, 4, 2));
    test::ScriptedInteraction ui;
    bool firstStart = true;
    QDate editedDate, otherDate;
    std::vector<int> planMonths;
    TMainForm* form = nullptr;
    Session* session = nullptr;
    ui.onShown<TipsRequest>([&] {
        firstStart = session->isFRun;
        Table& rash = session->db.tbRash();
        editedDate = rash.date(*rash.findCode(*code), F::Rash::Date);
        otherDate = rash.date(*rash.findCode(*code == 1 ? 2 : 1), F::Rash::Date);
        for (Row r : session->db.tbRashPlan().allRows())
            planMonths.push_back(session->db.tbRashPlan().intOr(r, F::Plan::Month, 0));
        QTimer::singleShot(0, form, &QWidget::close);
    });
    EXPECT_EQ(start(home.path(), clock, ui,
                    [&](Session& s, TMainForm& f) {
                        session = &s;
                        form = &f;
                    }),
              0);
    EXPECT_FALSE(firstStart);
    EXPECT_EQ(editedDate, edited);
    // Untouched records keep the dates of the first start, the plan its month.
    EXPECT_GE(otherDate, QDate(2013, 2, 1));
    EXPECT_LE(otherDate, QDate(2013, 3, 15));
    ASSERT_FALSE(planMonths.empty());
    for (int m : planMonths)
        EXPECT_EQ(m, 3);
}

TEST(ProgramRun, CaptionsAreExactlyTheProgramsOwn) {
    test::TempFolder home;
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    QStringList captions;
    ui.onShown<TipsRequest>([&] {
        captions << shownCaption(form->windowTitle());
        // A message as the program shows it, closed as soon as it is up.
        QtInteraction qt;
        qt.setParentWindow(form);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                captions << shownCaption(box->windowTitle());
                box->done(0);
            }
        });
        poll.start(10);
        qt.message(QStringLiteral("Проверка"), QStringLiteral("Ошибка"), MessageKind::Error);
        QTimer::singleShot(0, form, &QWidget::close);
    });
    start(home.path(), clock, ui, [&](Session&, TMainForm& f) { form = &f; });
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Велмара - учет личных финансов"),
                                     QStringLiteral("Ошибка")}));
}

// What the desktop sees of the running program: the id of its desktop entry,
// its own icon in every size of the icon theme, its version, and Qt's own
// dialogs and buttons in Russian like the rest of it.
TEST(ProgramRun, TheDesktopKnowsTheProgramByItsIdIconAndLanguage) {
    test::TempFolder home;
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    QList<QSize> iconSizes;
    QImage smallest;
    QString cancel;
    ui.onShown<TipsRequest>([&] {
        iconSizes = form->windowIcon().availableSizes();
        smallest = form->windowIcon().pixmap(QSize(16, 16)).toImage();
        QMessageBox box(form);
        box.setStandardButtons(QMessageBox::Cancel);
        cancel = box.button(QMessageBox::Cancel)->text();
        QTimer::singleShot(0, form, &QWidget::close);
    });
    EXPECT_EQ(start(home.path(), clock, ui, [&](Session&, TMainForm& f) { form = &f; }), 0);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("ru.velmara.Velmara"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QString::fromLatin1(kProgramVersion));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(iconSizes.contains(QSize(size, size))) << size;
    ASSERT_EQ(smallest.size(), QSize(16, 16));
    EXPECT_EQ(smallest.pixelColor(0, 0).alpha(), 0);    // the tile's rounded corner
    EXPECT_EQ(smallest.pixelColor(8, 8).alpha(), 255);  // the coin
    EXPECT_EQ(cancel, QStringLiteral("Отмена"));
}

TEST(ProgramRun, TheWindowFitsA1280x720ScreenAndIsCentredOnIt) {
    const QSize screenSize(1280, 720);
    if (!test::onScreen(screenSize)) {
        const test::ChildRun r = test::rerunOnScreen(screenSize);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return;
    }
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        std::optional<QSize> stored;  // kept with "cbSaveFilters"
        QSize expected;               // without the frame (2 pixels each side)
    };
    for (const Case& c : {Case{"the first size, 1312 x 746", std::nullopt, QSize(1276, 716)},
                          Case{"stored -1 x 600", QSize(-1, 600), QSize(1055, 600)},
                          Case{"stored 900 x 560", QSize(900, 560), QSize(900, 560)}}) {
        SCOPED_TRACE(c.what);
        test::TestWorld w(QDate(2013, 3, 15), true);
        if (c.stored) {
            w.s().options.cbSaveFilters = true;
            w.s().options.formWidth = c.stored->width();
            w.s().options.formHeight = c.stored->height();
            saveOptions(w.s().db, w.s().options, w.s().formats.shortDateFormat());
        }
        FixedClock clock(QDate(2013, 3, 15));
        test::ScriptedInteraction ui;
        TMainForm* form = nullptr;
        QSize minimum, size;
        QRect frame;
        ui.onShown<TipsRequest>([&] {
            minimum = form->minimumSizeHint().expandedTo(form->minimumSize());
            size = form->size();
            frame = form->frameGeometry();
            QTimer::singleShot(0, form, &QWidget::close);
        });
        start(w.programPath(), clock, ui, [&](Session&, TMainForm& f) { form = &f; });
        EXPECT_LE(minimum.width(), 1055);
        EXPECT_LE(minimum.height(), 600);
        EXPECT_EQ(size, c.expected);
        EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_LE(std::abs(frame.center().x() - avail.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - avail.center().y()), 1);
    }
}

TEST(ProgramRun, TheWindowKeepsItsPlaceSizeAndMaximisedStateAcrossRuns) {
    const QSize screenSize(1280, 720);
    if (!test::onScreen(screenSize)) {
        const test::ChildRun r = test::rerunOnScreen(screenSize);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return;
    }
    // The option that keeps the list filters stays off: the window is kept
    // all the same.
    test::TestWorld w(QDate(2013, 3, 15), true);
    ASSERT_FALSE(w.s().options.cbSaveFilters);
    FixedClock clock(QDate(2013, 3, 15));
    // One run: `act` sees the window once the start step has run, then it
    // closes.
    auto run = [&](const std::function<void(TMainForm&)>& act) {
        test::ScriptedInteraction ui;
        TMainForm* form = nullptr;
        ui.onShown<TipsRequest>([&] {
            act(*form);
            QTimer::singleShot(0, form, &QWidget::close);
        });
        start(w.programPath(), clock, ui, [&](Session&, TMainForm& f) { form = &f; });
    };
    run([](TMainForm& f) {
        f.resize(1100, 620);
        f.move(40, 30);
    });
    QRect second;
    run([&](TMainForm& f) {
        second = f.frameGeometry();
        EXPECT_FALSE(f.isMaximized());
        EXPECT_EQ(f.size(), QSize(1100, 620));
        f.showMaximized();
    });
    EXPECT_EQ(second.topLeft(), QPoint(40, 30));
    run([&](TMainForm& f) {
        EXPECT_TRUE(f.isMaximized());
        EXPECT_TRUE(screenSize.width() - f.frameGeometry().width() <= 4);
        // Back to normal, it will have the size it had before.
        EXPECT_EQ(f.normalGeometry().size(), QSize(1100, 620));
    });
    EXPECT_TRUE(QFile(w.programPath() + "velmara.ini").open(QIODevice::ReadOnly));
}

// A dialog is at least as wide as its caption needs, so that the window
// manager does not shorten it ("Погашен… кредита", "За ка… й год?").
TEST(ProgramRun, DialogsAreWideEnoughForTheirCaptions) {
    test::TempFolder home;
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    struct Seen {
        QString caption;
        int width = 0;
        int needed = 0;
    };
    QList<Seen> seen;
    auto note = [&](QWidget* d) {
        seen.append({d->windowTitle(), d->width(), captionWidth(d, d->windowTitle())});
    };
    ui.onShown<TipsRequest>([&] {
        const Formats formats;
        for (bool credit : {true, false}) {
            RepaymentRequest r;
            r.PayIsCredit = credit;
            r.PayName = QStringLiteral("Ипотека");
            r.PayDate = QDate(2013, 3, 15);
            TfmCreditList pay(ui, formats, r, form);
            pay.show();
            note(&pay);
            pay.close();
        }
        QtInteraction asks;
        asks.setParentWindow(form);
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            note(d);
            d->reject();
        });
        asks.prompt(QString::fromUtf16(kYearPromptCaption), QString::fromUtf16(kYearPromptLabel),
                    QStringLiteral("2013"));
        QTimer::singleShot(0, form, &QWidget::close);
    });
    start(home.path(), clock, ui, [&](Session&, TMainForm& f) { form = &f; });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Погашение кредита"));
    EXPECT_EQ(seen[1].caption, QStringLiteral("Погашение долга"));
    EXPECT_EQ(seen[2].caption, QStringLiteral("За какой год?"));
    for (const Seen& s : seen) {
        EXPECT_GT(s.needed, 200) << s.caption.toStdString();
        EXPECT_GE(s.width, s.needed) << s.caption.toStdString();
    }
}

}  // namespace
}  // namespace velmara
