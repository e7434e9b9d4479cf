// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/report_select_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <map>

#include "reports/report.h"

namespace velmara {

// Creates one group box for each distinct group in reportList. The boxes are laid out two to a row
// in the order their groups first appear, and each box holds one radio button per report, named
// after that report's button. The first report's button starts checked. Clicking any radio button,
// or "Выбор", runs choose. choose scans every report's button and answers with the text of the
// checked one that has the highest choiceRank, falling back to the first report's title.
TfmReportSelect::TfmReportSelect(const ReportSelectRequest&, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmReportSelect"));
    setWindowTitle(QStringLiteral("Выбор отчета..."));

    auto* groups = new QGridLayout;
    std::map<QString, QVBoxLayout*> boxes;
    int placed = 0;
    for (const ReportInfo& r : reportList()) {
        // The first lookup of a group inserts a null pointer, which is what triggers creating the
        // group box.
        QVBoxLayout*& box = boxes[r.group];
        if (!box) {
            auto* g = new QGroupBox(r.group, this);
            box = new QVBoxLayout(g);
            // The groups fill the grid row by row: the third group found (placed = 2) goes to row
            // 1, column 0.
            groups->addWidget(g, placed / 2, placed % 2, Qt::AlignTop);
            ++placed;
        }
        // Radio buttons that share a parent box exclude each other, so at most one button in each
        // group stays checked.
        auto* b = new QRadioButton(r.title, box->parentWidget());
        b->setObjectName(r.button);
        box->addWidget(b);
        if (&r == &reportList().front()) b->setChecked(true);
        connect(b, &QRadioButton::clicked, this, [this] { choose(); });
    }
    // This loop runs in the alphabetical order of the group names, not in placement order; it only
    // adds the stretch that keeps the buttons at the top of each box.
    for (auto& [name, box] : boxes)
        box->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("Выбор"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

void TfmReportSelect::choose() {
    // One button stays marked in each group: the marked one of the highest
    // rank is the choice.
    QString title = reportList().front().title;
    int rank = -1;
    for (const ReportInfo& r : reportList()) {
        auto* b = findChild<QRadioButton*>(r.button);
        // Because the comparison is strict, an earlier report wins a tie in rank, and a checked
        // button with a rank of -1 or below is never chosen.
        if (b && b->isChecked() && r.choiceRank > rank) {
            title = b->text();
            rank = r.choiceRank;
        }
    }
    answer_ = ReportSelectResult{title};
    accept();
}

}  // namespace velmara
