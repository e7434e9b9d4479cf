// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/avatar.h"
#include "app/program.h"
#include "app/session.h"
#include "app/ui/later_page.h"
#include "app/ui/services.h"
#include "common/help_topics.h"
#include "common/tips_request.h"
#include "common/ui/colors.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"
#include "common/ui/page.h"
#include "credits/ui/credit_page.h"
#include "ledger/list_filters.h"
#include "ledger/ui/expense_page.h"
#include "ledger/ui/income_page.h"
#include "ledger/ui/ref_books_page.h"
#include "network/mail_import.h"
#include "network/ui/mail_panel.h"
#include "network/ui/network_controls.h"
#include "planning/ui/plan_page.h"
#include "reminders/ui/help_page.h"
#include "reminders/ui/reminders_panel.h"
#include "reports/ui/reports_page.h"
#include "settings/ui/options_page.h"
#include "users/ui/counts_page.h"

namespace velmara {

namespace {

// The pages of the window, in the order of the left panel. Adding a page is
// one line here (and its folder).
using PageFactory = Page* (*)(const PageServices&, QWidget*);

template <class P>
Page* make(const PageServices& s, QWidget* parent) {
    return new P(s, parent);
}

struct PageEntry {
    PageId id;
    PageFactory make;
    const char16_t* notYet;  // the part is not built yet: what it will be
};

const PageEntry kPages[] = {
    {PageId::tsList, make<ExpensePage>, nullptr},
    {PageId::tsInList, make<IncomePage>, nullptr},
    {PageId::tsCredit, make<CreditPage>, nullptr},
    {PageId::tsCounts, make<CountsPage>, nullptr},
    {PageId::tsSprv, make<RefBooksPage>, nullptr},
    {PageId::tsOptions, make<OptionsPage>, nullptr},
    {PageId::tsMainRep, make<ReportsPage>, nullptr},
    {PageId::tsHelp, make<HelpPage>, nullptr},
    {PageId::tsPlan, make<PlanPage>, nullptr},
};

// The help page of each page of the window; the help itself shows its
// contents.
int helpIndexOf(PageId id) {
    switch (id) {
        case PageId::tsList:
            return help::Expenses;
        case PageId::tsInList:
            return help::Incomes;
        case PageId::tsCredit:
            return help::Credits;
        case PageId::tsCounts:
            return help::Accounts;
        case PageId::tsSprv:
            return help::RefBooks;
        case PageId::tsOptions:
            return help::Options;
        case PageId::tsMainRep:
            return help::Reports;
        case PageId::tsHelp:
            return 0;
        case PageId::tsPlan:
            return help::Plan;
    }
    return 0;
}

const char16_t* kButtonHints[] = {
    u"Расход|Список расходов: добавление, изменение, поиск и итог за месяц",
    u"Приход|Список доходов: добавление, изменение, поиск и итог за месяц",
    u"Кредиты и долги|Кредиты, долги и выданные в долг деньги",
    u"Пользователи и счета|Члены семьи, их счета и остатки на счетах",
    u"Справочники|Категории и подкатегории расходов, источники дохода",
    u"Настройки|Настройки программы",
    u"Отчеты|Отчеты с диаграммами",
    u"Справка|Справка по программе",
    u"Планирование|План расходов и доходов на месяц и его выполнение",
};
}  // namespace

TMainForm::TMainForm(Session& s, QWidget* parent) : QMainWindow(parent), s_(s) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Велмара - учет личных финансов"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);
    setAutoFillBackground(true);

    // Creation steps: the data first (load, first-start re-dating, current
    // user, month choices, settings, repairs, not-active marks) ...
    createProgram(s_);
    // ... then the frame and the pages that show it.
    buildFrame();
    buildPages();
    network_ = new NetworkControls(
        this, *static_cast<CountsPage*>(page(PageId::tsCounts))->accounts(),
        page(PageId::tsOptions), s_.db, s_.ui, s_.clock, s_.options, s_.programPath, s_.network);
    for (int i = 1; i <= 9; ++i)
        setButtonLook(i, false);
    pcMain_->setCurrentIndex(0);
    LeftPanelClick(1);

    placeOnScreen();
    if (s_.options.cbInPWD && !s_.options.startPassword.isEmpty()) {
        pcMain_->setVisible(false);
        panelLeft_->setVisible(false);
    }
    if (!s_.options.avatarFN.isEmpty()) showAvatar(s_.programPath + s_.options.avatarFN);

    // F1: the help page of the page shown, as its help button would.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this,
            [this] { guarded([&] { RunHelp(helpIndexOf(lastPage_)); }, this); });

    addWindowKeys();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setSingleShot(true);
    timer_->setInterval(150);
    connect(timer_, &QTimer::timeout, this, [this] { deferredStart(); });
    timer_->start();
}

TMainForm::~TMainForm() = default;

void TMainForm::addWindowKeys() {
    // Alt+1..9 choose a page as its left-panel button does; Ctrl+PgUp and
    // Ctrl+PgDn step through them; Ctrl+Q closes the window. A page chosen
    // by key takes the focus at its first control, so that its own keys
    // (Insert, Delete, Ctrl+F) work at once.
    auto show = [this](int index) {
        guarded([&] { LeftPanelClick(index); }, this);
        QWidget* shown = pcMain_->currentWidget();
        if (!shown || lastLeftPanel_ != index) return;
        for (QWidget* w = shown->nextInFocusChain(); w && w != shown; w = w->nextInFocusChain()) {
            if (!shown->isAncestorOf(w)) continue;
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    };
    for (int i = 1; i <= 9; ++i) {
        const QKeySequence key(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + i));
        auto* sc = new QShortcut(key, this);
        connect(sc, &QShortcut::activated, this, [show, i] { show(i); });
        addKeysToHint(buttons_[static_cast<size_t>(i - 1)], {key});
    }
    auto step = [this, show](int by) { show((lastLeftPanel_ - 1 + by + 9) % 9 + 1); };
    auto* prior = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(prior, &QShortcut::activated, this, [step] { step(-1); });
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void TMainForm::buildFrame() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(4, 4, 4, 4);

    panelLeft_ = new QFrame(central);
    panelLeft_->setObjectName(QStringLiteral("PanelLeft1"));
    panelLeft_->setFrameShape(QFrame::StyledPanel);
    panelLeft_->setFixedWidth(170);
    auto* left = new QVBoxLayout(panelLeft_);
    left->setContentsMargins(4, 4, 4, 4);
    avatar_ = new QLabel(panelLeft_);
    avatar_->setObjectName(QStringLiteral("imAvatar"));
    avatar_->setFixedSize(160, 120);
    avatar_->setAlignment(Qt::AlignCenter);
    avatar_->setFrameShape(QFrame::Box);
    avatar_->setText(QStringLiteral("Нажмите, чтобы\nвыбрать картинку"));
    avatar_->setCursor(Qt::PointingHandCursor);
    setHint(avatar_, QStringLiteral("Картинка пользователя|Нажмите, чтобы выбрать свою картинку"));
    avatar_->installEventFilter(this);
    left->addWidget(avatar_);
    for (int i = 1; i <= 9; ++i) {
        auto* b = new QToolButton(panelLeft_);
        b->setObjectName(QStringLiteral("pl%1").arg(i));
        b->setText(pageCaption(static_cast<PageId>(i)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(34);
        setHint(b, QString::fromUtf16(kButtonHints[i - 1]));
        connect(b, &QToolButton::clicked, this,
                [this, i] { guarded([&] { LeftPanelClick(i); }, this); });
        left->addWidget(b);
        buttons_[static_cast<size_t>(i - 1)] = b;
    }
    left->addStretch(1);
    left->addWidget(new MailPanel(servicesOf(s_), panelLeft_));
    row->addWidget(panelLeft_);

    pcMain_ = new QTabWidget(central);
    pcMain_->setObjectName(QStringLiteral("pc_main"));
    pcMain_->tabBar()->hide();  // pages change only through the left panel
    // The hidden tab bar is the page control's focus proxy: as a stop of
    // Tab it would hold the focus where it was and the pages be unreachable.
    pcMain_->setFocusPolicy(Qt::NoFocus);
    pcMain_->setDocumentMode(true);
    row->addWidget(pcMain_, 1);
    setCentralWidget(central);

    auto* psb = new QStatusBar(this);
    psb->setObjectName(QStringLiteral("psb"));
    setStatusBar(psb);
}

void TMainForm::addPage(PageId id, Page* page) {
    pages_[static_cast<size_t>(id) - 1] = page;
    pcMain_->addTab(page, pageCaption(id));
}

void TMainForm::buildPages() {
    PageServices services = servicesOf(s_);
    services.runHelp = [this](int hlpIndex) { RunHelp(hlpIndex); };
    services.restart = [this] { restartProgram(); };
    for (const PageEntry& e : kPages) {
        addPage(e.id, e.make
                          ? e.make(services, pcMain_)
                          : new LaterPage(pageName(e.id), QString::fromUtf16(e.notYet), pcMain_));
    }
    for (Page* p : pages_)
        p->started();
    if (auto* box = pcMain_->findChild<QWidget*>(QStringLiteral("gbShow")); box && box->layout())
        box->layout()->addWidget(new RemindersPanel(s_.db, s_.ui, services.runHelp, box));
}

void TMainForm::setButtonLook(int index, bool chosen) {
    QToolButton* b = buttons_[static_cast<size_t>(index - 1)];
    if (chosen) {
        b->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: %2; font-weight: bold;"
                           " border: 2px inset #a0a0a0; }")
                .arg(kWindowColor.name(), kChosenText.name()));
    } else {
        b->setStyleSheet(QStringLiteral("QToolButton { color: black; font-weight: normal; }"));
    }
}

void TMainForm::LeftPanelClick(int index) {
    if (index < 1 || index > 9) return;
    const PageId entered = static_cast<PageId>(index);
    if (s_.db.DBLoadError()) {
        // Nothing may be shown over data that did not load. Until the start
        // step has run it is the one to report the load error and close; a
        // close queued here would end the program before the person learns
        // why.
        if (startStepRun_ && !closing_) QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The page left writes what it changed; when it cannot, it has told the
    // person and stays shown, so that nothing looks saved that is not.
    if (entered != lastPage_ && pageShown_) {
        if (Page* p = page(lastPage_); p && !p->left()) return;
    }
    setButtonLook(lastLeftPanel_, false);
    setButtonLook(index, true);
    pcMain_->setCurrentIndex(index - 1);
    lastLeftPanel_ = index;
    lastPage_ = entered;
    pageShown_ = true;
    if (Page* p = page(entered)) p->entered();
}

void TMainForm::RunHelp(int hlpIndex) {
    LeftPanelClick(static_cast<int>(PageId::tsHelp));
    // The page shown before may have refused to be left.
    if (lastPage_ != PageId::tsHelp) return;
    auto* help = qobject_cast<HelpPage*>(page(PageId::tsHelp));
    if (help && hlpIndex != 0) help->showHelp(hlpIndex);
}

void TMainForm::deferredStart() {
    if (timer_) timer_->stop();
    startStepRun_ = true;
    bool showTips = false;
    const StartOutcome outcome =
        velmara::deferredStart(s_, &showTips, [this](std::optional<int32_t> credit) {
            LeftPanelClick(static_cast<int>(PageId::tsCredit));
            if (Page* p = page(PageId::tsCredit); p && credit) p->showCode(*credit);
        });
    if (outcome == StartOutcome::Restart) {
        restartProgram();
        return;
    }
    if (outcome == StartOutcome::Close) {
        close();
        return;
    }
    pcMain_->setVisible(true);
    panelLeft_->setVisible(true);
    if (showTips) s_.ui.run(TipsRequest{});
    network_->startTimer();
    guarded([&] { offerPendingMail(s_.db, s_.ui, s_.today(), s_.formats.decSep()); }, this);
}

void TMainForm::placeOnScreen() {
    QSize wanted(s_.options.formWidth, s_.options.formHeight);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(wanted.expandedTo(minimumSizeHint()));
        return;
    }
    const QRect avail = screen->availableGeometry();
    // The frame is known once the window system has the window; until then
    // it counts as none.
    const QSize frame = frameGeometry().size() - geometry().size();
    wanted = wanted.boundedTo(avail.size() - frame).expandedTo(minimumSizeHint());
    resize(wanted);
    QRect outer(QPoint(0, 0), wanted + frame);
    outer.moveCenter(avail.center());
    // A screen smaller than the window's minimum keeps its title bar in reach.
    move(std::max(outer.left(), avail.left()), std::max(outer.top(), avail.top()));
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!placed_ && !e->spontaneous()) {
        // Again with the frame and the screen the window really got.
        placed_ = true;
        placeOnScreen();
    }
}

void TMainForm::showAvatar(const QString& path) {
    QPixmap pix(path);
    if (pix.isNull()) return;
    avatar_->setPixmap(pix.scaled(avatar_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TMainForm::chooseAvatar() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Картинка пользователя"));
    if (file.isEmpty()) return;
    const QString copy = SetAvatar(s_, file);
    if (!copy.isEmpty()) showAvatar(copy);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == avatar_ && e->type() == QEvent::MouseButtonRelease) {
        guarded([&] { chooseAvatar(); }, this);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::restartProgram() {
    s_.restartRequested = true;
    // After the handler that asked for it has returned.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closing_ = true;
        s_.options.formWidth = width();
        s_.options.formHeight = height();
        guarded([&] { closeProgram(s_); }, this);
        closed_ = true;
    }
    e->accept();  // the close is never refused
}

}  // namespace velmara
