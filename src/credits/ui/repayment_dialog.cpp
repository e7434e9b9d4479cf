// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/ui/repayment_dialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "calculator/ui/calc_button.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/dialog_keys.h"
#include "common/ui/hints.h"
#include "credits/credit_form.h"

namespace velmara {

TfmCreditList::TfmCreditList(UserInteraction& ui, const Formats& formats,
                             const RepaymentRequest& request, QWidget* parent)
    : QDialog(parent), ui_(ui), formats_(formats) {
    setObjectName(QStringLiteral("TfmCreditList"));
    // The title comes from PayIsCredit alone. The rest of the layout is the same for a credit and
    // for a debt.
    setWindowTitle(request.PayIsCredit ? QStringLiteral("Погашение кредита")
                                       : QStringLiteral("Погашение долга"));
    const QChar sep = formats_.decSep();

    auto* pInfo = new QLabel(request.PayName, this);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    pInfo->setFrameShape(QFrame::StyledPanel);
    pInfo->setAlignment(Qt::AlignCenter);
    pInfo->setMinimumHeight(32);

    Dd_ = new QDateEdit(this);
    Dd_->setObjectName(QStringLiteral("Dd"));
    Dd_->setCalendarPopup(true);
    Dd_->setDisplayFormat(formats_.shortDateFormat());
    Dd_->setDate(request.PayDate);

    // The proposed sum is PaySum for a credit and PayDolgSum for a debt. Either one is shown in
    // the money format, so confirm() can parse it back with the same decimal separator.
    eSumDolg_ = new QLineEdit(
        formats_.formatMoney(request.PayIsCredit ? request.PaySum : request.PayDolgSum), this);
    eSumDolg_->setObjectName(QStringLiteral("eSumDolg"));
    eSumDolg_->setAlignment(Qt::AlignRight);
    eSumDolg_->setMaxLength(24);
    setHint(eSumDolg_,
            QStringLiteral("Если кредит предусматривает первый взнос, то заполните это поле"));
    // The calculator button, the key filter and confirm() all use the one separator `sep`, so a
    // sum the calculator writes back always passes the check.
    auto* calc = makeCalcButton("sbCalc", eSumDolg_, ui_, sep, this);

    auto* lfirst = new QLabel(QStringLiteral("Это первый взнос!"), this);
    lfirst->setObjectName(QStringLiteral("lfirst"));
    QFont bold = lfirst->font();
    bold.setBold(true);
    lfirst->setFont(bold);
    lfirst->setStyleSheet(QStringLiteral("color: #800000;"));
    // The warning label is laid out in every case but is visible only when PayFirst is set.
    lfirst->setVisible(request.PayFirst);

    // "Выбор" goes through confirm() and "Отказ" through reject(). This lets the checks and the
    // closing_ flag apply to the buttons just as they do to the keys.
    const ChoiceButtons choice = makeChoiceButtons(
        this, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Дата: "), this), 0, 0);
    fields->addWidget(Dd_, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Сумма: "), this), 1, 0);
    fields->addWidget(eSumDolg_, 1, 1);
    fields->addWidget(calc, 1, 2);
    fields->addWidget(lfirst, 2, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pInfo);
    layout->addLayout(fields);
    layout->addLayout(buttonRow(choice));
    // SetFixedSize fixes the window at its layout's size, so the person cannot resize it. The
    // hidden first-instalment label takes no room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // DialogKeys routes Enter and Esc to the same confirm() and reject() as the buttons, so there
    // is one path per outcome.
    auto* keys = new DialogKeys(
        this, sep, [this] { confirm(); }, [this] { reject(); });
    keys->numbersOnly(eSumDolg_);
}

// The closing_ guard ignores a second confirm that arrives after the dialog has already accepted
// or rejected, for example Enter and a click together.
void TfmCreditList::confirm() {
    if (closing_) return;
    const RepaymentFormCheck check =
        checkRepaymentForm(eSumDolg_->text(), Dd_->date(), formats_.decSep());
    // When the check fails, the message is shown and the method returns before answer_ or closing_
    // change, so the person can correct the fields and try again.
    if (!check.result) {
        ui_.message(check.answer.error, check.answer.caption, MessageKind::Error);
        return;
    }
    // answer_ is set before accept(), so a caller that reads answer() after exec() returns finds
    // the date and the sum.
    answer_ = check.result;
    closing_ = true;
    QDialog::accept();
}

// This override also receives Esc and the close box through QDialog. Setting closing_ blocks a
// late confirm(), and resetting answer_ makes sure a cancelled dialog hands back nothing.
void TfmCreditList::reject() {
    closing_ = true;
    answer_.reset();
    QDialog::reject();
}

}  // namespace velmara
