#include "reminders/ui/tips_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"

namespace velmara {

TdlgSovet::TdlgSovet(Database& db, Options& options, QWidget* parent)
    : QDialog(parent), options_(options), tips_(db) {
    setObjectName(QStringLiteral("TdlgSovet"));
    setWindowTitle(QStringLiteral("Информация"));
    setFixedSize(460, 300);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(QStringLiteral("💡"), this);
    picture->setObjectName(QStringLiteral("Image1"));
    QFont big = picture->font();
    big.setPointSize(big.pointSize() * 2);
    picture->setFont(big);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lCaption"));
    caption_->setStyleSheet(QStringLiteral("font-weight: bold; color: #800000;"));
    caption_->setWordWrap(true);
    top->addWidget(picture);
    top->addWidget(caption_, 1);
    memo_ = new QTextEdit(this);
    memo_->setObjectName(QStringLiteral("mMemo"));
    memo_->setReadOnly(true);
    memo_->setStyleSheet(QStringLiteral("background: #FFFFC1;"));
    dontShow_ = new QCheckBox(QStringLiteral("Больше не показывать"), this);
    dontShow_->setObjectName(QStringLiteral("cbDS"));
    auto* next =
        new QLabel(QStringLiteral("<a href=\"#\" style=\"color: blue;\">Далее&gt;&gt;</a>"), this);
    next->setObjectName(QStringLiteral("lNext"));
    next->setCursor(Qt::PointingHandCursor);
    connect(next, &QLabel::linkActivated, this, [this] {
        guarded([&] { tips_.next(); }, this);
        showTip();
    });
    auto* close = new QPushButton(QStringLiteral("<Закрыть>"), this);
    close->setObjectName(QStringLiteral("bClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dontShow_);
    bottom->addStretch(1);
    bottom->addWidget(next);
    bottom->addWidget(close);
    layout->addLayout(top);
    layout->addWidget(memo_, 1);
    layout->addLayout(bottom);
}

void TdlgSovet::showTip() {
    caption_->setText(tips_.caption());
    memo_->setPlainText(tips_.text());
}

void TdlgSovet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    guarded([&] { tips_.shown(); }, this);
    showTip();
    dontShow_->setFocus();
}

void TdlgSovet::done(int r) {
    options_.isSovetShow = tips_.closed(dontShow_->isChecked());
    QDialog::done(r);
}

}  // namespace velmara
