// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/month_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/dates.h"
#include "reports/report.h"
#include "reports/ui/typing_swallower.h"

namespace velmara {

// Lets the person pick a month from a fixed list of twelve names and a year from a spin box
// limited to kFirstReportYear..kLastReportYear. Both start at the month that proposedReportMonth
// gives for the request's date. "Выбор" calls choose, which maps the shown name back to a month
// number, stores it with the year as the answer and accepts. "Отказ" rejects and leaves the answer
// empty, so callers read answer() only after the dialog has closed.
TfmCurMonth::TfmCurMonth(const CurMonthRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmCurMonth"));
    setWindowTitle(QStringLiteral("Выбор месяца"));

    auto* monthBox = new QGroupBox(QStringLiteral("Месяц: "), this);
    cbMonth_ = new QComboBox(monthBox);
    cbMonth_->setObjectName(QStringLiteral("cbMonth"));
    cbMonth_->setEditable(false);  // the month comes only from the list
    TypingSwallower::install(cbMonth_);
    // The items are added in month order, so month m sits at index m - 1, which the proposed month
    // relies on below.
    for (int m = 1; m <= 12; ++m)
        cbMonth_->addItem(MonthName(m));
    (new QVBoxLayout(monthBox))->addWidget(cbMonth_);

    auto* yearBox = new QGroupBox(QStringLiteral("Год: "), this);
    seYear_ = new QSpinBox(yearBox);
    seYear_->setObjectName(QStringLiteral("seYear"));
    seYear_->setRange(kFirstReportYear, kLastReportYear);
    (new QVBoxLayout(yearBox))->addWidget(seYear_);

    const ReportMonth proposed = proposedReportMonth(request.today);
    // Turns the month number into a list index, e.g. month 1 becomes index 0 and month 12 becomes
    // index 11.
    cbMonth_->setCurrentIndex(proposed.month - 1);
    // QSpinBox clamps a value outside its range to the nearest bound, so a proposed year beyond
    // the limits shows as the first or last allowed year.
    seYear_->setValue(proposed.year);

    auto* ok = new QPushButton(QStringLiteral("Выбор"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* choices = new QHBoxLayout;
    choices->addWidget(monthBox);
    choices->addWidget(yearBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(choices);
    all->addLayout(buttons);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmCurMonth::choose() {
    // The month is taken from the shown text rather than the index; because the list is not
    // editable, the text is always one of the names MonthName produced.
    answer_ = CurMonthResult{MonthByName(cbMonth_->currentText()), seYear_->value()};
    accept();
}

}  // namespace velmara
