// SPDX-License-Identifier: GPL-3.0-or-later
// The program's dialogs asked through their typed requests: each registered
// dialog is made for its request, shown modally and its answer handed back;
// an unregistered one is reported and counts as cancelled.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "calculator/ui/calc_dialog.h"
#include "common/formats.h"
#include "common/ui/qt_interaction.h"
#include "support/message_boxes.h"
#include "support/qt_print.h"

namespace velmara {
namespace {

struct NotRegisteredRequest {
    struct Result {};
    static constexpr const char* dialogClass = "TfmNowhere";
};

// Presses the buttons named, in order, on the dialog once it is up modally.
void pressWhenShown(QStringList buttons) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, buttons] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("TdlgCalc")) return;
        poll->stop();
        poll->deleteLater();
        for (const QString& name : buttons) {
            if (auto* b = modal->findChild<QPushButton*>(name)) b->click();
        }
    });
    poll->start();
}

TEST(QtInteractionTest, ARegisteredDialogAnswersItsRequest) {
    QtInteraction qt;
    Formats formats;
    registerCalculatorDialog(qt, qt, formats);

    pressWhenShown({"bMul", "b3", "bEq", "bOK"});
    const std::optional<CalcResult> r = qt.run(CalcRequest{Money::fromUnits(100)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->DlgSum, Money::fromUnits(300));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass is gone

    pressWhenShown({"b9", "bCancel"});
    EXPECT_FALSE(qt.run(CalcRequest{Money::fromUnits(7)}));
}

TEST(QtInteractionTest, AnUnregisteredDialogIsReportedAndCancelled) {
    QtInteraction qt;
    std::optional<NotRegisteredRequest::Result> r = NotRegisteredRequest::Result{};
    const QStringList shown = test::answerMessageBoxes([&] { r = qt.run(NotRegisteredRequest{}); });
    EXPECT_EQ(shown, QStringList{QStringLiteral(
                         "Ошибка: Окно \"TfmNowhere\" недоступно в этой версии программы.")});
    EXPECT_FALSE(r);
}

}  // namespace
}  // namespace velmara
