// SPDX-License-Identifier: GPL-3.0-or-later
// A person without a mouse: the real main window with the real dialogs, as
// main() makes them, worked only by keys. An expense, an income, a transfer,
// a credit and its first instalment; Tab never changes a choice on the way,
// and the month total follows every change at once.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "common/ui/qt_interaction.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The window system gives the main window back its activation (and its
    // focus) when a dialog closes; the offscreen platform leaves it to us.
    if (!QApplication::activeModalWidget() && !QApplication::activeWindow()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && QLatin1String(top->metaObject()->className()) ==
                                        QLatin1String("velmara::TMainForm"))
                QApplication::setActiveWindow(top);
        }
    }
    QWidget* to = focused();
    ASSERT_TRUE(to) << "no control has the focus";
    QTest::keyClick(to, static_cast<Qt::Key>(k), mods);
}

// The current record of every list of `root`: what Tab must not change.
std::map<QString, std::optional<int32_t>> choicesOf(QWidget* root) {
    std::map<QString, std::optional<int32_t>> c;
    for (DataGrid* g : root->findChildren<DataGrid*>()) {
        if (g->isVisible() && g->tableModel())
            c[g->objectName()] = g->tableModel()->view().currentCode();
    }
    return c;
}

// Tab (or Shift+Tab) until the control named `name` has the focus; on the
// way no list of `root` changes its choice. False when it is never reached.
bool tabTo(QWidget* root, const QString& name, bool back = false) {
    const auto before = choicesOf(root);
    QStringList seen;
    for (int i = 0; i < 80; ++i) {
        if (focused() && focused()->objectName() == name) return true;
        seen << (focused() ? focused()->objectName() + QLatin1Char(':') +
                                 QLatin1String(focused()->metaObject()->className())
                           : QStringLiteral("-"));
        key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (!focused()) return false;
        EXPECT_EQ(choicesOf(root), before)
            << "Tab changed a choice at " << focused()->objectName().toStdString();
    }
    ADD_FAILURE() << "Tab never reached " << name.toStdString() << " past "
                  << seen.join(QStringLiteral(" ")).toStdString();
    return false;
}

// Runs `act` on the next modal window that `accept` takes, once it is up.
void onModal(const std::function<bool(QWidget*)>& accept, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, accept, act] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !accept(m) || !m->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QApplication::setActiveWindow(m);
        act(m);
    });
    poll->start();
}

std::function<bool(QWidget*)> ofClass(const char* name) {
    return [name](QWidget* w) { return QLatin1String(w->metaObject()->className()) == name; };
}

void typeText(const char* text) {
    ASSERT_TRUE(focused()) << "no control has the focus";
    QTest::keyClicks(focused(), QString::fromLatin1(text));
}

void typeInto(const char* text) {
    key(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

class KeyboardRun : public ::testing::Test {
  protected:
    KeyboardRun() : w(QDate(2013, 3, 15), false), s(*w.db, w.clock, qt, w.programPath()) {
        s.isFRun = false;
        form = std::make_unique<TMainForm>(s);
        // The reminders and tips of the start step are not this run's.
        test::child<QTimer>(form.get(), "Timer")->stop();
        registerDialogs(qt, s);
        qt.setParentWindow(form.get());
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A window the run does not expect fails the test instead of
        // hanging it.
        stray.setInterval(5000);
        QObject::connect(&stray, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                auto* box = qobject_cast<QMessageBox*>(m);
                ADD_FAILURE() << "unexpected window " << m->windowTitle().toStdString() << ": "
                              << (box ? box->text().toStdString() : std::string());
                if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            }
        });
        stray.start();
    }
    QTimer stray;
    Money balance(int code) {
        return w.db->tbCounts().money(*w.db->tbCounts().findCode(code), F::Counts::Sum);
    }
    test::TestWorld w;
    QtInteraction qt;
    Session s;
    std::unique_ptr<TMainForm> form;
};

TEST_F(KeyboardRun, ExpenseIncomeTransferCreditAndInstalmentByKeysAlone) {
    TMainForm& f = *form;
    // ---- an expense: from the left panel by Tab to "Добавить"
    test::child<QToolButton>(&f, "pl1")->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(&f, QStringLiteral("sbRAdd")));
    const int expenses = w.db->tbRash().liveCount();
    const QString totalBefore = test::child<QLabel>(&f, "lRepR")->text();
    onModal(ofClass("velmara::TfmSelOutData"), [](QWidget* d) {
        ASSERT_TRUE(focused());
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eCatFind"));
        EXPECT_TRUE(tabTo(d, QStringLiteral("eSumm")));
        typeText("250");
        key(Qt::Key_Return);
    });
    key(Qt::Key_Space);
    ASSERT_EQ(w.db->tbRash().liveCount(), expenses + 1);
    // The total beside the list follows without its refresh button.
    EXPECT_NE(test::child<QLabel>(&f, "lRepR")->text(), totalBefore);

    // ---- an income: Alt+2, Insert; Shift+Tab over the account list too
    key(Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(f.LastPageName(), QStringLiteral("tsInList"));
    const int incomes = w.db->tbInList().liveCount();
    onModal(ofClass("velmara::TfmSelInData"), [](QWidget* d) {
        EXPECT_TRUE(tabTo(d, QStringLiteral("eSumm")));
        EXPECT_TRUE(tabTo(d, QStringLiteral("grdCounts"), true));
        EXPECT_TRUE(tabTo(d, QStringLiteral("eSumm")));
        typeText("1000");
        key(Qt::Key_Return);
    });
    key(Qt::Key_Insert);
    ASSERT_EQ(w.db->tbInList().liveCount(), incomes + 1);

    // ---- a transfer: Ctrl+PgDn twice to the accounts page, Tab to "Перевод"
    key(Qt::Key_PageDown, Qt::ControlModifier);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(f.LastPageName(), QStringLiteral("tsCounts"));
    ASSERT_TRUE(tabTo(&f, QStringLiteral("sbCountOff")));
    const Money card = balance(2);
    onModal(ofClass("velmara::TfmCountOff"), [](QWidget* d) {
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eSumm"));
        // Back to the target list, one account down: the one choice made.
        EXPECT_TRUE(tabTo(d, QStringLiteral("grdCountTo"), true));
        key(Qt::Key_Down);
        EXPECT_TRUE(tabTo(d, QStringLiteral("eSumm")));
        EXPECT_TRUE(test::child<QLabel>(d, "lFromTo")
                        ->text()
                        .contains(QStringLiteral("→ На счет: Карта Сбербанка")))
            << test::child<QLabel>(d, "lFromTo")->text().toStdString();
        typeText("100");
        key(Qt::Key_Return);
    });
    key(Qt::Key_Space);
    EXPECT_EQ(balance(2), card + Money::fromUnits(100));

    // ---- a credit: Alt+3, Tab to its list, Insert; the dialog opens in the
    // name field
    key(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(f.LastPageName(), QStringLiteral("tsCredit"));
    ASSERT_TRUE(tabTo(&f, QStringLiteral("grdCredit")));
    const int credits = w.db->tbCredit().liveCount();
    onModal(ofClass("velmara::TfmAddCredit"), [](QWidget*) {
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eRecName"));
        typeText("Laptop");
        key(Qt::Key_Tab);
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eSum1"));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eSum2"));
        typeInto("1000");
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focused()->objectName(), QStringLiteral("eMonthCount"));
        typeInto("10");
        key(Qt::Key_Return);
    });
    key(Qt::Key_Insert);
    ASSERT_EQ(w.db->tbCredit().liveCount(), credits + 1);

    // ---- its first instalment: Tab to the repayments, Insert, then the
    // question and the prefilled expense dialog
    ASSERT_TRUE(tabTo(&f, QStringLiteral("DBGrid1")));
    const int expensesNow = w.db->tbRash().liveCount();
    const int repayments = w.db->tbCrList().liveCount();
    onModal(ofClass("velmara::TfmCreditList"), [](QWidget* d) {
        QPointer<QWidget> pay(d);
        onModal([pay](QWidget* m) { return m != pay.data() && qobject_cast<QMessageBox*>(m); },
                [](QWidget* m) {
                    auto* box = static_cast<QMessageBox*>(m);
                    onModal(ofClass("velmara::TfmSelOutData"),
                            [](QWidget*) { key(Qt::Key_Return); });
                    QAbstractButton* yes = box->button(QMessageBox::Yes);
                    for (int i = 0; i < 4 && focused() != yes; ++i)
                        key(Qt::Key_Tab);
                    EXPECT_EQ(focused(), yes);
                    key(Qt::Key_Space);
                });
        key(Qt::Key_Return);
    });
    key(Qt::Key_Insert);
    EXPECT_EQ(w.db->tbCrList().liveCount(), repayments + 1);
    EXPECT_EQ(w.db->tbRash().liveCount(), expensesNow + 1);
    EXPECT_FALSE(w.db->hasPendingChanges());

    // ---- Ctrl+Q closes the window
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace velmara
