// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ui/tips_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"

namespace velmara {

// tips_ holds the tip shown in the upper part, and editorView_ is the editor's own view of tbS.
// Both work on the same database.
TdlgSovet::TdlgSovet(Database& db, UserInteraction& ui, Options& options, QWidget* parent)
    : QDialog(parent), db_(db), ui_(ui), options_(options), tips_(db), editorView_(db.tbS()) {
    setObjectName(QStringLiteral("TdlgSovet"));
    setWindowTitle(QStringLiteral("Информация"));
    // At the fixed 460×300 only the visible part shows, because resizeEvent places the editor at y
    // = 300, just below it.
    setFixedSize(kWidth, kHeight);

    // The visible part and the editor are placed by hand: the dialog's
    // fixed height decides how much of them shows.
    visible_ = new QWidget(this);
    auto* layout = new QVBoxLayout(visible_);
    auto* top = new QHBoxLayout;
    picture_ = new QLabel(visible_);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The filter catches double clicks on the picture; eventFilter turns them into openEditor.
    picture_->installEventFilter(this);
    caption_ = new QLabel(visible_);
    caption_->setObjectName(QStringLiteral("lCaption"));
    caption_->setStyleSheet(QStringLiteral("font-weight: bold; color: #800000;"));
    caption_->setWordWrap(true);
    top->addWidget(picture_);
    top->addWidget(caption_, 1);
    memo_ = new QTextEdit(visible_);
    memo_->setObjectName(QStringLiteral("mMemo"));
    memo_->setReadOnly(true);
    memo_->setStyleSheet(QStringLiteral("background: #FFFFC1;"));
    dontShow_ = new QCheckBox(QStringLiteral("Больше не показывать"), visible_);
    dontShow_->setObjectName(QStringLiteral("cbDS"));
    auto* next = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"color: blue;\">Далее&gt;&gt;</a>"), visible_);
    next->setObjectName(QStringLiteral("lNext"));
    next->setCursor(Qt::PointingHandCursor);
    // The link target "#" is not used; any activation moves to the next tip.
    connect(next, &QLabel::linkActivated, this, [this] {
        guarded([&] { tips_.next(); }, this);
        // showTip runs after the guarded call whatever its outcome, so the caption and text always
        // show the state tips_ is in.
        showTip();
    });
    auto* close = new QPushButton(QStringLiteral("<Закрыть>"), visible_);
    close->setObjectName(QStringLiteral("bClose"));
    // Closing through accept runs done(), which stores the "do not show" choice.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dontShow_);
    bottom->addStretch(1);
    bottom->addWidget(next);
    bottom->addWidget(close);
    layout->addLayout(top);
    layout->addWidget(memo_, 1);
    layout->addLayout(bottom);

    // resizeEvent places both visible_ and editor_. For a dialog that is not shown yet, Qt
    // delivers the resize when it is shown, after editor_ exists.
    editor_ = buildEditor();
}

QGroupBox* TdlgSovet::buildEditor() {
    auto* box = new QGroupBox(QStringLiteral("Редактор: "), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    editorView_.setSortName(QStringLiteral("Code"));
    // This filter hides tips already viewed. refresh and all switch it on and off with setFilterOn
    // without setting it again.
    editorView_.setFilter(QStringLiteral("Viewed=false"), true);

    Table& s = db_.tbS();
    std::vector<GridColumn> cols;
    cols.push_back(GridColumn::shown(
        QStringLiteral("№"),
        [&s](Row r) {
            // The number column has no setText, so it cannot be edited.
            auto c = s.intValue(r, F::S::Code);
            return c ? QString::number(*c) : QString();
        },
        40, Qt::AlignRight | Qt::AlignVCenter));
    GridColumn title = GridColumn::shown(
        QStringLiteral("Заголовок"), [&s](Row r) { return s.text(r, F::S::Caption); }, 280);
    title.setText = [this, &s](Row r, const QString& text) {
        auto code = s.intValue(r, F::S::Code);
        bool taken = false;
        // A row without a Code is refused. taken stays false if setTipCaption does not complete
        // inside guarded, so the grid keeps the old caption.
        guarded([&] { taken = code && setTipCaption(db_, ui_, *code, text); }, this);
        return taken;
    };
    cols.push_back(std::move(title));
    GridColumn seen;
    seen.title = QStringLiteral("Смотрели");
    seen.width = 70;
    // This column uses checked and setChecked instead of text, so the grid shows Viewed as a check
    // box.
    seen.checked = [&s](Row r) { return s.boolean(r, F::S::Viewed); };
    seen.setChecked = [this, &s](Row r, bool on) {
        if (auto code = s.intValue(r, F::S::Code))
            guarded([&] { setTipViewed(db_, *code, on); }, this);
    };
    cols.push_back(std::move(seen));
    auto* model = new TableModel(editorView_, std::move(cols), this);
    grid_ = new DataGrid(QStringLiteral("DBGrid1"), box);
    grid_->bind(model);
    grid_->setEditable(true);

    auto* nav = new DBNavigator(
        QStringLiteral("DBNavigator1"), editorView_, grid_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post},
        box);
    // Text typed for the current tip is stored first, then the new tip becomes current, and the
    // text box is filled again for it.
    nav->onButton(DBNavigator::Insert, [this] {
        keepEditedText();
        guarded(
            [&] {
                const int32_t code = addTip(db_);
                editorView_.setCurrentCode(code);
            },
            this);
        showEditedText();
    });
    nav->onButton(DBNavigator::Delete, [this] {
        // There is no keepEditedText before the delete. showEditedText then fills the box from the
        // new current row and clears edited_.
        guarded([&] { deleteTip(db_, ui_, editorView_.currentCode()); }, this);
        showEditedText();
    });
    // Edit only moves the focus to the text box; the typed text is written by Post, refresh, all,
    // Insert, another showing of the dialog, or closing.
    nav->onButton(DBNavigator::Edit, [this] { editMemo_->setFocus(); });
    nav->onButton(DBNavigator::Post, [this] { keepEditedText(); });

    auto* refresh = new QToolButton(box);
    refresh->setObjectName(QStringLiteral("SpeedButton1"));
    refresh->setText(QStringLiteral("<->"));
    setHint(refresh, QStringLiteral("Обновить|Записать набранный текст и снова показать в списке "
                                    "только непросмотренные советы"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        keepEditedText();
        editorView_.setFilterOn(true);
        showEditedText();
    });
    auto* all = new QToolButton(box);
    all->setObjectName(QStringLiteral("SpeedButton2"));
    all->setText(QStringLiteral("-"));
    setHint(all,
            QStringLiteral("Все советы|Показать в списке все советы, также уже просмотренные"));
    connect(all, &QToolButton::clicked, this, [this] {
        keepEditedText();
        editorView_.setFilterOn(false);
        showEditedText();
    });

    editMemo_ = new QPlainTextEdit(box);
    editMemo_->setObjectName(QStringLiteral("DBMemo1"));
    connect(editMemo_, &QPlainTextEdit::textChanged, this, [this] {
        // filling_ separates the text set by showEditedText from typing. Without it every refill
        // would mark the box as edited.
        if (!filling_) edited_ = true;
    });
    // When the current row or the shown rows change, the text box is filled from the new current
    // tip.
    connect(&editorView_, &TableView::currentChanged, this, [this](int) { showEditedText(); });
    connect(&editorView_, &TableView::shownChanged, this, [this] { showEditedText(); });

    auto* layout = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    bar->addWidget(nav);
    bar->addStretch(1);
    bar->addWidget(refresh);
    bar->addWidget(all);
    layout->addLayout(bar);
    layout->addWidget(grid_, 2);
    layout->addWidget(editMemo_, 1);
    return box;
}

void TdlgSovet::showEditedText() {
    auto r = editorView_.currentRow();
    filling_ = true;
    // With no current row the box is emptied and made read-only, so nothing can be typed with no
    // tip to hold it.
    editMemo_->setPlainText(r ? db_.tbS().text(*r, F::S::Memo) : QString());
    filling_ = false;
    edited_ = false;
    editMemo_->setReadOnly(!r);
}

void TdlgSovet::keepEditedText() {
    if (!edited_) return;
    // edited_ is cleared before the write, so a failed write is not tried again on the next call.
    edited_ = false;
    auto code = editorView_.currentCode();
    if (!code) return;
    guarded([&] { setTipText(db_, *code, editMemo_->toPlainText()); }, this);
    // The upper part is filled again, in case the edited tip is the one shown there.
    showTip();
}

void TdlgSovet::showTip() {
    caption_->setText(tips_.caption());
    memo_->setPlainText(tips_.text());
}

void TdlgSovet::openEditor() {
    // The height becomes 300 × 2.5 = 750, and resizeEvent then gives the editor 750 − 300 − 8 =
    // 442 pixels of height and 460 − 16 = 444 of width.
    setFixedSize(kWidth, static_cast<int>(std::lround(kHeight * 2.5)));
}

void TdlgSovet::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    visible_->setGeometry(0, 0, width(), kHeight);
    // At the normal height, 300 − 300 − 8 = −8, and std::max turns it into 0, so the editor takes
    // no room.
    editor_->setGeometry(8, kHeight, width() - 16, std::max(0, height() - kHeight - 8));
}

bool TdlgSovet::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picture_ && e->type() == QEvent::MouseButtonDblClick) {
        openEditor();
        // Returning true consumes the double click, so the label does not see it.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// This runs on every showing, since the dialog is kept for the whole run. It tells tips_ the
// dialog is shown, stores text still pending, turns the unseen-only filter back on, picks the
// first row if none is current, and refills both parts.
void TdlgSovet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    guarded([&] { tips_.shown(); }, this);
    keepEditedText();
    editorView_.setFilterOn(true);
    if (!editorView_.hasCurrent()) editorView_.first();
    showEditedText();
    showTip();
    dontShow_->setFocus();
}

// done is reached by accept and by reject (Esc or the window's close button), so the pending text
// and the choice are kept on every way out.
void TdlgSovet::done(int r) {
    keepEditedText();
    // tips_.closed receives the check box state, and its result becomes isSovetShow.
    options_.isSovetShow = tips_.closed(dontShow_->isChecked());
    QDialog::done(r);
}

}  // namespace velmara
