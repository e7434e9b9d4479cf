// SPDX-License-Identifier: GPL-3.0-or-later
// The start password dialog as the person meets it: a caption without a
// close box, a field that shows "*" for what is typed, and the typed text
// handed back only on "ОК".
#include "users/ui/password_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/widgets.h"

namespace velmara {
namespace {

TEST(PasswordDialog, EchoesStarsHasNoCloseBoxAndHandsBackWhatWasTyped) {
    TfmPWD d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ввод пароля"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(d.windowFlags() & Qt::WindowTitleHint);
    struct Case {
        const char* button;
        QString answer;
    };
    for (const Case& c : {Case{"bOK", QStringLiteral("secret")}, Case{"bCancel", QString()}}) {
        SCOPED_TRACE(c.button);
        QString shown, prompt;
        bool focused = false;
        QTimer::singleShot(0, [&] {
            auto* edit = test::child<QLineEdit>(&d, "ePWD");
            focused = d.focusWidget() == edit;
            QTest::keyClicks(edit, QStringLiteral("secret"));
            shown = edit->displayText();
            prompt = test::child<QLabel>(&d, "lPrompt")->text();
            test::child<QPushButton>(&d, c.button)->click();
        });
        EXPECT_EQ(d.ask(QStringLiteral("Введите пароль:")), c.answer);
        EXPECT_TRUE(focused);
        EXPECT_EQ(shown, QStringLiteral("******"));
        EXPECT_EQ(prompt, QStringLiteral("Введите пароль:"));
    }
}

}  // namespace
}  // namespace velmara
