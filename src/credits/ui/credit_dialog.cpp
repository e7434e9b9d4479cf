// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/ui/credit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "calculator/ui/calc_button.h"
#include "common/clock.h"
#include "common/dates.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/dialog_keys.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"
#include "credits/credit_form.h"
#include "store/database.h"
#include "store/ui/user_choice.h"

namespace velmara {

namespace {

// A hint shared by the first-instalment field and the debt's sum field.
const QString kFirstHint =
    QStringLiteral("Если кредит предусматривает первый взнос, то заполните это поле");

// A date field with a popup calendar, shown in the short date format of `formats`, starting at
// `d`.
QDateEdit* dateEdit(QWidget* parent, const QString& name, const Formats& formats, QDate d) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(formats.shortDateFormat());
    e->setDate(d);
    return e;
}

}  // namespace

TfmAddCredit::TfmAddCredit(Database& db, UserInteraction& ui, const Formats& formats,
                           const Clock& clock, const CreditDialogRequest& request, QWidget* parent)
    : QDialog(parent), ui_(ui), formats_(formats), request_(request) {
    setObjectName(QStringLiteral("TfmAddCredit"));
    // Edit mode fixes the owner and the type; add mode lets the person choose both.
    const bool edit = request_.EditMode;
    setWindowTitle(QStringLiteral("Кредит/долг") +
                   (edit ? QStringLiteral(" (редактирование)") : QStringLiteral(" (добавление)")));
    const QDate today = clock.today();
    const QChar sep = formats_.decSep();

    // ---- the owner
    auto* pUser = new QFrame(this);
    pUser->setObjectName(QStringLiteral("pUser"));
    pUser->setFrameShape(QFrame::StyledPanel);
    auto* userRow = new QHBoxLayout(pUser);
    auto* l1 = new QLabel(QStringLiteral("Пользователь: "), pUser);
    l1->setObjectName(QStringLiteral("l1"));
    l2_ = new QComboBox(pUser);
    l2_->setObjectName(QStringLiteral("l2"));
    l2_->setMinimumWidth(180);
    l1->setBuddy(l2_);
    fillUserChoice(l2_, db.tbUsers());
    // findData gives -1 when DlgUser is not in the list, which leaves the combo with no selection.
    l2_->setCurrentIndex(l2_->findData(request_.DlgUser));
    userRow->addWidget(l1);
    userRow->addWidget(l2_);
    if (edit) {
        // The owner cannot be changed: only the name is shown.
        l1->setVisible(false);
        l2_->setVisible(false);
        // DlgText is shown as given; the label joins the row after the hidden label and combo and
        // so takes their place.
        auto* owner = new QLabel(QStringLiteral("Пользователь: ") + request_.DlgText, pUser);
        owner->setObjectName(QStringLiteral("lOwner"));
        userRow->addWidget(owner);
    }
    userRow->addStretch(1);

    // ---- the type and the name
    auto* type = new QGroupBox(QStringLiteral("Тип записи: "), this);
    rbCredit_ = new QRadioButton(QStringLiteral("Это кредит"), type);
    rbCredit_->setObjectName(QStringLiteral("rbCredit"));
    rbDolg_ = new QRadioButton(QStringLiteral("Это долг (я должен)"), type);
    rbDolg_->setObjectName(QStringLiteral("rbDolg"));
    auto* typeRow = new QHBoxLayout(type);
    typeRow->addWidget(rbCredit_);
    typeRow->addWidget(rbDolg_);
    typeRow->addStretch(1);

    auto* nameBox = new QGroupBox(QStringLiteral("Наименование записи: "), this);
    eRecName_ = new QLineEdit(nameBox);
    eRecName_->setObjectName(QStringLiteral("eRecName"));
    // The name is capped at kTitleWidth characters while typing.
    eRecName_->setMaxLength(kTitleWidth);
    auto* nameRow = new QHBoxLayout(nameBox);
    nameRow->addWidget(eRecName_);

    // ---- the two pages
    pCredit_ = new QTabWidget(this);
    pCredit_->setObjectName(QStringLiteral("pCredit"));
    auto* creditPage = new QWidget(pCredit_);
    creditPage->setObjectName(QStringLiteral("tsCreditPage"));
    // Both credit sums start at "0", while the debt sum starts empty.
    eSum1_ = sumEdit(QStringLiteral("eSum1"), QStringLiteral("0"), kFirstHint);
    eSum2_ = sumEdit(QStringLiteral("eSum2"), QStringLiteral("0"),
                     QStringLiteral("Это сумма, которую вы будете выплачивать ежемесячно"));
    // The months field is created with the dialog as its parent; adding it to the credit page's
    // form layout moves it onto that page.
    eMonthCount_ = new QLineEdit(QStringLiteral("0"), this);
    eMonthCount_->setObjectName(QStringLiteral("eMonthCount"));
    eMonthCount_->setAlignment(Qt::AlignRight);
    eMonthCount_->setMaxLength(10);
    dDate_ = dateEdit(creditPage, QStringLiteral("dDate"), formats_, today);
    // A new record proposes today as the start date and a month later as the next payment; the
    // debt page proposes the same two dates.
    crDate_ = dateEdit(creditPage, QStringLiteral("crDate"), formats_, AddMonth(today));
    auto* cf = new QFormLayout(creditPage);
    // Each sum field gets a calculator button beside it, named so the tab order below can find it
    // again by that name.
    auto withCalc = [this, sep](QLineEdit* field, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(makeCalcButton(name, field, ui_, sep, this));
        return row;
    };
    cf->addRow(QStringLiteral("Сумма первоначального взноса:"), withCalc(eSum1_, "sbCalc1"));
    cf->addRow(QStringLiteral("Сумма ежемесячного платежа:"), withCalc(eSum2_, "sbCalc2"));
    cf->addRow(QStringLiteral("Количество месяцев выплат:"), eMonthCount_);
    cf->addRow(QStringLiteral("Дата оформления кредита:"), dDate_);
    cf->addRow(QStringLiteral("Дата следующего платежа по кредиту:"), crDate_);
    // Tab 0 is the credit page and tab 1 the debt page; followType depends on this order.
    pCredit_->addTab(creditPage, QStringLiteral("Кредит"));

    auto* debtPage = new QWidget(pCredit_);
    debtPage->setObjectName(QStringLiteral("tsDolgPage"));
    eSumDolg_ = sumEdit(QStringLiteral("eSumDolg"), QString(), kFirstHint);
    Dd_ = dateEdit(debtPage, QStringLiteral("Dd"), formats_, today);
    dDolg_ = dateEdit(debtPage, QStringLiteral("dDolg"), formats_, AddMonth(today));
    auto* df = new QFormLayout(debtPage);
    df->addRow(QStringLiteral("Сумма, которую нужно отдать:"), withCalc(eSumDolg_, "sbCalc3"));
    df->addRow(QStringLiteral("Когда взял в долг:"), Dd_);
    df->addRow(QStringLiteral("Дата, когда нужно отдать долг:"), dDolg_);
    pCredit_->addTab(debtPage, QStringLiteral("Долг"));

    cbDisabled_ = new QCheckBox(QStringLiteral("Этот кредит/долг погашен"), this);
    cbDisabled_->setObjectName(QStringLiteral("cbDisabled"));

    // OK runs confirm and Cancel runs reject, the dialog's own handlers below.
    const ChoiceButtons choice = makeChoiceButtons(
        this, "BitBtn1", "BitBtn2", [this] { confirm(); }, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pUser);
    layout->addWidget(type);
    layout->addWidget(nameBox);
    layout->addWidget(pCredit_);
    layout->addWidget(cbDisabled_);
    layout->addLayout(buttonRow(choice));
    // The dialog keeps the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // ---- the record shown
    rbCredit_->setChecked(true);
    // The type starts as a credit; in edit mode it is set from the record and then locked.
    if (edit) {
        const CreditValues& v = request_.values;
        (v.CredIsCredit ? rbCredit_ : rbDolg_)->setChecked(true);
        rbCredit_->setEnabled(false);
        rbDolg_->setEnabled(false);
        eRecName_->setText(v.CredName);
        // All three sums are filled from the record, whatever its type, and shown in the money
        // format of formats_.
        eSum1_->setText(formats_.formatMoney(v.CredSumStart));
        eSum2_->setText(formats_.formatMoney(v.CredMonthSum));
        eSumDolg_->setText(formats_.formatMoney(v.CredDolgSum));
        // An invalid stored date leaves the proposed one in place: today for the start dates and a
        // month later for the due dates.
        if (v.CredDate.isValid()) {
            dDate_->setDate(v.CredDate);
            Dd_->setDate(v.CredDate);
        }
        if (v.CredDateStart.isValid()) crDate_->setDate(v.CredDateStart);
        if (v.CredDateDolg.isValid()) dDolg_->setDate(v.CredDateDolg);
        cbDisabled_->setChecked(v.CredDisabled);
        eMonthCount_->setText(QString::number(v.CredMonthOut));
    }
    // The page is set once for the type shown and then kept in step with it on every change of
    // type or tab.
    followType();
    // toggled fires both when rbCredit_ is checked and when it is unchecked, so choosing either
    // radio button reaches followType.
    connect(rbCredit_, &QRadioButton::toggled, this, [this] { followType(); });
    // The page follows the type: the tabs are no stop of Tab.
    pCredit_->setFocusPolicy(Qt::NoFocus);
    // A click on a tab is turned back to the page of the checked type.
    connect(pCredit_, &QTabWidget::currentChanged, this, [this] { followType(); });

    auto* keys = new DialogKeys(
        this, sep, [this] { confirm(); }, [this] { reject(); });
    // The keys use the same confirm and reject handlers as the buttons; the sum fields accept
    // numbers and the months field accepts whole numbers.
    for (QLineEdit* sum : {eSum1_, eSum2_, eSumDolg_})
        keys->numbersOnly(sum);
    keys->wholeNumbersOnly(eMonthCount_);

    // Tab in reading order; the dialog opens in its first field to type,
    // the name (the owner is proposed, the type is a credit unless chosen).
    auto calc = [this](const char* name) { return findChild<QWidget*>(QLatin1String(name)); };
    // The calculator buttons are found by the object names given in withCalc; the chain runs
    // through the fields of both pages.
    chainTabOrder({l2_, rbCredit_, rbDolg_, eRecName_, eSum1_, calc("sbCalc1"), eSum2_,
                   calc("sbCalc2"), eMonthCount_, dDate_, crDate_, eSumDolg_, calc("sbCalc3"), Dd_,
                   dDolg_, cbDisabled_, choice.ok, choice.cancel});
    eRecName_->setFocus();
}

// The field is created with the dialog as its parent; the form layout then moves it onto its page.
QLineEdit* TfmAddCredit::sumEdit(const QString& name, const QString& text, const QString& hint) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(24);
    setHint(e, hint);
    return e;
}

void TfmAddCredit::followType() {
    const int page = rbCredit_->isChecked() ? 0 : 1;
    // The index is set only when it differs, which stops currentChanged from calling followType
    // over and over; it also undoes a click on the other tab.
    if (pCredit_->currentIndex() != page) pCredit_->setCurrentIndex(page);
}

void TfmAddCredit::confirm() {
    // Once the dialog has been accepted or rejected, any further confirm, such as a key after a
    // click, does nothing.
    if (closing_) return;
    CreditFormInput in;
    // In edit mode the owner comes from the request, because the combo is hidden then.
    in.user = request_.EditMode ? request_.DlgUser : l2_->currentData().toInt();
    in.isCredit = rbCredit_->isChecked();
    in.eRecName = eRecName_->text();
    in.eSum1 = eSum1_->text();
    in.eSum2 = eSum2_->text();
    in.eMonthCount = eMonthCount_->text();
    in.eSumDolg = eSumDolg_->text();
    in.dDate = dDate_->date();
    in.crDate = crDate_->date();
    in.Dd = Dd_->date();
    in.dDolg = dDolg_->date();
    // The fields of both pages are passed whatever the type, and the check gets the decimal
    // separator of formats_.
    in.cbDisabled = cbDisabled_->isChecked();
    const CreditFormCheck check = checkCreditForm(in, formats_.decSep());
    // A failed check shows its error with its own caption and leaves the dialog open for a
    // correction.
    if (!check.result) {
        ui_.message(check.answer.error, check.answer.caption, MessageKind::Error);
        return;
    }
    // answer_ keeps the checked values, and closing_ is set before accept so that nothing can
    // confirm a second time.
    answer_ = check.result;
    closing_ = true;
    QDialog::accept();
}

void TfmAddCredit::reject() {
    closing_ = true;
    // answer_ is cleared, so a rejected dialog never yields values.
    answer_.reset();
    QDialog::reject();
}

}  // namespace velmara
