// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the small entry dialogs: what a sum field and a whole-number
// field take, that Tab and pasting pass, and Enter and Esc anywhere.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "common/ui/dialog_keys.h"

namespace velmara {
namespace {

struct KeysDialog {
    KeysDialog() {
        auto* l = new QVBoxLayout(&dialog);
        for (QLineEdit* e : {sum, months, note})
            l->addWidget(e);
        auto* keys = new DialogKeys(
            &dialog, QLatin1Char(','), [this] { ++confirmed; }, [this] { ++cancelled; });
        keys->numbersOnly(sum);
        keys->wholeNumbersOnly(months);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    QDialog dialog;
    QLineEdit* sum = new QLineEdit(&dialog);
    QLineEdit* months = new QLineEdit(&dialog);
    QLineEdit* note = new QLineEdit(&dialog);
    int confirmed = 0;
    int cancelled = 0;
};

TEST(DialogKeys, EachFieldKeepsTheCharactersOfItsKind) {
    struct Case {
        const char* typed;
        const char* sum;     // what the sum field shows
        const char* months;  // what the whole-number field shows
        const char* note;    // an unwatched field takes everything
    };
    const Case cases[] = {
        {"12,5", "12,5", "125", "12,5"},
        {"a-1b.0 ", "10", "10", "a-1b.0 "},
        {"+3e2", "32", "32", "+3e2"},
    };
    for (const Case& c : cases) {
        KeysDialog d;
        QTest::keyClicks(d.sum, c.typed);
        QTest::keyClicks(d.months, c.typed);
        QTest::keyClicks(d.note, c.typed);
        EXPECT_EQ(d.sum->text(), QString::fromUtf8(c.sum)) << c.typed;
        EXPECT_EQ(d.months->text(), QString::fromUtf8(c.months)) << c.typed;
        EXPECT_EQ(d.note->text(), QString::fromUtf8(c.note)) << c.typed;
    }
}

TEST(DialogKeys, TabEditingAndPastingPassInANumberField) {
    KeysDialog d;
    d.sum->setFocus();
    QTest::keyClicks(d.sum, "1234");
    QTest::keyClick(d.sum, Qt::Key_Backspace);
    QTest::keyClick(d.sum, Qt::Key_Home);
    QTest::keyClick(d.sum, Qt::Key_Delete);
    EXPECT_EQ(d.sum->text(), QStringLiteral("23"));

    // Pasted text is whatever the clipboard holds; the dialog reads it on
    // confirmation.
    QApplication::clipboard()->setText(QStringLiteral("7,5"));
    QTest::keyClick(d.sum, Qt::Key_End);
    QTest::keySequence(d.sum, QKeySequence::Paste);
    EXPECT_EQ(d.sum->text(), QStringLiteral("237,5"));

    QTest::keyClick(d.sum, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.months);
    QTest::keyClick(d.months, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), d.sum);
}

TEST(DialogKeys, EnterConfirmsAndEscCancelsFromAnyControl) {
    KeysDialog d;
    for (QLineEdit* e : {d.sum, d.months, d.note}) {
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_Enter);
        QTest::keyClick(e, Qt::Key_Escape);
    }
    EXPECT_EQ(d.confirmed, 6);
    EXPECT_EQ(d.cancelled, 3);
    EXPECT_TRUE(d.dialog.isVisible());  // closing is the dialog's own business
}

}  // namespace
}  // namespace velmara
