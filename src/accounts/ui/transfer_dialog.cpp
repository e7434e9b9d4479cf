// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/transfer_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounts/ui/account_grid.h"
#include "calculator/ui/calc_button.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/dialog_keys.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "store/database.h"
#include "store/ui/data_grid.h"

namespace velmara {

namespace {

// One side: "Пользователь:" with its user choice above the side's accounts.
QGroupBox* sideGroup(const QString& title, const char* suffix, AccountSide& side,
                     const std::vector<std::pair<int, QString>>& users, const AccountMarks* marks,
                     const Formats& formats, QWidget* parent) {
    // The combo box is filled before its signal is connected, so filling it does not call setUser.
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QStringLiteral("gbCount") + QLatin1String(suffix));
    auto* label = new QLabel(QStringLiteral("Пользователь:"), g);
    auto* choice = new QComboBox(g);
    choice->setObjectName(QStringLiteral("lUser") + QLatin1String(suffix));
    choice->setMinimumWidth(160);
    label->setBuddy(choice);
    for (const auto& [code, name] : users)
        choice->addItem(name, code);
    // If the side's user is not in the list, findData returns -1 and no user appears chosen.
    choice->setCurrentIndex(choice->findData(side.user()));
    QObject::connect(choice, &QComboBox::currentIndexChanged, g, [&side, choice, g](int index) {
        // An index of -1 (no item chosen) changes nothing on the side.
        if (index < 0) return;
        guarded([&] { side.setUser(choice->itemData(index).toInt()); }, g);
    });
    // The grid is built over the same side, so a new user chosen above changes the rows it shows.
    DataGrid* grid = makeAccountGrid(QStringLiteral("grdCount") + QLatin1String(suffix), side,
                                     formats, g, marks);
    auto* l = new QVBoxLayout(g);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(choice, 1);
    l->addLayout(row);
    l->addWidget(grid, 1);
    return g;
}

}  // namespace

// Both sides and the sum belong to `entry_`. The user list is read from `db` once and shared by
// both combo boxes and the "from/to" label.
TfmCountOff::TfmCountOff(Database& db, UserInteraction& ui, const TransferRequest& request,
                         const Formats& formats, QWidget* parent, const AccountMarks* marks)
    : QDialog(parent), ui_(ui), formats_(formats), entry_(db) {
    (void)request;  // the dialog needs nothing but the accounts
    setObjectName(QLatin1String(TransferRequest::dialogClass));
    setWindowTitle(QStringLiteral("Перевод средств"));
    const QChar sep = formats.decSep();
    const auto users = usersByCode(db);

    auto* from = sideGroup(QStringLiteral("Счет источник: "), "From", entry_.source(), users, marks,
                           formats, this);
    auto* to = sideGroup(QStringLiteral("Счет приемник: "), "To", entry_.target(), users, marks,
                         formats, this);

    auto* gbSumm = new QGroupBox(QStringLiteral("Сумма для перевода: "), this);
    gbSumm->setObjectName(QStringLiteral("gbSumm"));
    eSumm_ = new QLineEdit(gbSumm);
    eSumm_->setObjectName(QStringLiteral("eSumm"));
    eSumm_->setAlignment(Qt::AlignRight);
    eSumm_->setMaxLength(20);
    setHint(eSumm_, QStringLiteral("Это сумма, которая будет списана со счета источника (в его "
                                   "валюте!)"));
    auto* sl = new QHBoxLayout(gbSumm);
    sl->addWidget(eSumm_, 1);
    sl->addWidget(makeCalcButton("sbCalcSumm", eSumm_, ui, sep, gbSumm));

    auto* gbKurs = new QGroupBox(QStringLiteral("Курс: "), this);
    gbKurs->setObjectName(QStringLiteral("gbKurs"));
    pInfo_ = new QLabel(gbKurs);
    pInfo_->setObjectName(QStringLiteral("pInfo"));
    pInfo_->setFrameShape(QFrame::StyledPanel);
    pInfo_->setWordWrap(true);
    // The rate starts at "1", which is what a transfer between accounts of the same currency uses.
    eKurs_ = new QLineEdit(QStringLiteral("1"), gbKurs);
    eKurs_->setObjectName(QStringLiteral("eKurs"));
    eKurs_->setAlignment(Qt::AlignRight);
    eKurs_->setMaxLength(32);
    auto* kl = new QHBoxLayout(gbKurs);
    kl->addWidget(pInfo_, 1);
    kl->addWidget(eKurs_);
    kl->addWidget(makeCalcButton("sbCalcKurs", eKurs_, ui, sep, gbKurs));

    // The grids mark their current rows; the words say it once more where
    // the sum is typed, so that money cannot go the wrong way unseen.
    users_ = users;
    lFromTo_ = new QLabel(this);
    lFromTo_->setObjectName(QStringLiteral("lFromTo"));
    lFromTo_->setWordWrap(true);
    QFont bold = lFromTo_->font();
    bold.setBold(true);
    lFromTo_->setFont(bold);

    // A change of either side's current account or shown rows refreshes the rate question and the
    // "from/to" line.
    for (AccountSide* side : {&entry_.source(), &entry_.target()}) {
        connect(&side->view(), &TableView::currentChanged, this,
                [this](int) { showRateQuestion(); });
        connect(&side->view(), &TableView::shownChanged, this, [this] { showRateQuestion(); });
    }

    const ChoiceButtons choice = makeChoiceButtons(
        this, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });

    auto* sides = new QHBoxLayout;
    sides->addWidget(from, 1);
    sides->addWidget(to, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides, 1);
    layout->addWidget(lFromTo_);
    layout->addWidget(gbSumm);
    layout->addWidget(gbKurs);
    layout->addLayout(buttonRow(choice));
    resize(720, 440);

    // Created after every control, so Enter, Esc and the number filter reach all the fields and
    // grids above.
    auto* keys = new DialogKeys(
        this, sep, [this] { confirm(); }, [this] { reject(); });
    keys->numbersOnly(eSumm_);
    keys->numbersOnly(eKurs_);
    showRateQuestion();
}

// The rate question from `entry_` goes into the panel's text, its tooltip and its status tip.
void TfmCountOff::showRateQuestion() {
    const QString question = entry_.rateQuestion();
    pInfo_->setText(question);
    pInfo_->setToolTip(question);
    pInfo_->setStatusTip(question);

    // A side without a current account reads "не выбран". Otherwise the text is the account name,
    // followed by the name, in brackets, of each listed user whose code equals the side's user.
    auto named = [this](const AccountSide& side) {
        const TableView& view = side.view();
        const auto r = view.currentRow();
        if (!r) return QStringLiteral("не выбран");
        QString text = view.table().text(*r, F::Counts::Name);
        for (const auto& [code, name] : users_) {
            if (code == side.user()) text += QStringLiteral(" (") + name + QLatin1Char(')');
        }
        return text;
    };
    lFromTo_->setText(QStringLiteral("Со счета: ") + named(entry_.source()) +
                      QStringLiteral(" → На счет: ") + named(entry_.target()));
}

// `closing_` makes a second confirm, such as an Enter pressed after closing has begun, do nothing.
// A failure caught by guarded, or a problem reported by `entry_`, keeps the dialog open with
// `answer_` unset. On success, the result is stored and the rate field takes the result's DlgText
// before the dialog closes.
void TfmCountOff::confirm() {
    if (closing_) return;
    TransferEntry::Problem problem;
    if (!guarded(
            [&] { problem = entry_.confirm(eSumm_->text(), eKurs_->text(), formats_.decSep()); },
            this)) {
        return;
    }
    if (problem.any()) {
        ui_.message(problem.text, problem.caption, MessageKind::Error);
        return;
    }
    answer_ = entry_.result();
    eKurs_->setText(answer_->DlgText);
    closing_ = true;
    QDialog::accept();
}

// Setting `closing_` keeps a late Enter from confirming. Clearing `answer_` makes a cancelled
// dialog hand back nothing.
void TfmCountOff::reject() {
    closing_ = true;
    answer_.reset();
    QDialog::reject();
}

void TfmCountOff::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The sum is focused each time the dialog is shown, so typing starts there.
    eSumm_->setFocus();
}

}  // namespace velmara
