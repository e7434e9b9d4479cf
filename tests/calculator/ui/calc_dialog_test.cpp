// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator dialog driven through its keyboard and buttons.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/session.h"
#include "calculator/ui/calc_dialog.h"
#include "support/qt_print.h"
#include "support/test_world.h"

namespace velmara {
namespace {

QPushButton* button(QObject* root, const char* name) {
    auto* b = root->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b) throw std::runtime_error(std::string("no button ") + name);
    return b;
}

class CalcDialogTest : public ::testing::Test {
  protected:
    // Keys of the numeric keypad.
    static void pad(QWidget* w, Qt::Key k) { QTest::keyClick(w, k, Qt::KeypadModifier); }

    test::TestWorld w;
};

TEST_F(CalcDialogTest, KeypadAndTheEqualsKey) {
    TdlgCalc d(CalcRequest{Money::fromUnits(100)}, w.s().formats, w.s().ui);
    d.show();
    EXPECT_EQ(d.objectName(), QStringLiteral("TdlgCalc"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Калькулятор..."));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.answer());  // nothing handed back before "OK"
    EXPECT_EQ(d.display()->text(), QStringLiteral("100"));
    pad(&d, Qt::Key_Asterisk);
    pad(&d, Qt::Key_3);
    QTest::keyClick(&d, Qt::Key_Equal);
    EXPECT_EQ(d.display()->text(), QStringLiteral("300"));

    // The main keyboard's digits and Enter do nothing.
    QTest::keyClick(&d, Qt::Key_5);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.display()->text(), QStringLiteral("300"));
    EXPECT_TRUE(d.isVisible());

    // Num Lock is "=" too; the keypad's decimal key is the separator.
    pad(&d, Qt::Key_Slash);
    pad(&d, Qt::Key_8);
    QTest::keyClick(&d, Qt::Key_NumLock);
    EXPECT_EQ(d.display()->text(), QStringLiteral("37,5"));
    pad(&d, Qt::Key_1);
    pad(&d, Qt::Key_Comma);
    pad(&d, Qt::Key_Period);  // a second separator is ignored
    pad(&d, Qt::Key_2);
    QTest::keyClick(&d, Qt::Key_Backspace);
    EXPECT_EQ(d.display()->text(), QStringLiteral("1,"));
    button(&d, "bOK")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->DlgSum, Money::fromUnits(1));
}

TEST_F(CalcDialogTest, OkHandsBackTheAbsoluteValueOrReportsNoNumber) {
    TdlgCalc d(CalcRequest{Money()}, w.s().formats, w.s().ui);
    d.show();
    for (const char* name : {"b3", "bMinus", "b5", "bEq"})
        button(&d, name)->click();
    EXPECT_EQ(d.display()->text(), QStringLiteral("-2"));
    QTest::keyClick(&d, Qt::Key_Backspace);  // a lone minus sign
    button(&d, "bOK")->click();
    EXPECT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.answer());
    button(&d, "bCE")->click();
    button(&d, "b2")->click();
    button(&d, "bOK")->click();
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->DlgSum, Money::fromUnits(2));

    TdlgCalc c(CalcRequest{Money::fromUnits(7)}, w.s().formats, w.s().ui);
    c.show();
    pad(&c, Qt::Key_9);
    QTest::keyClick(&c, Qt::Key_Escape);  // "Отказ"
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_FALSE(c.answer());  // cancelled: the caller keeps its sum
}

}  // namespace
}  // namespace velmara
