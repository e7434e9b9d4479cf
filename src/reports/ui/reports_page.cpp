// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/reports_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/clock.h"
#include "common/failure_text.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/text_file.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "reports/report_requests.h"
#include "reports/report_run.h"
#include "reports/ui/report_chart.h"
#include "reports/ui/typing_swallower.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/ui/user_choice.h"

namespace velmara {

namespace {

// The reports page. The top row picks and runs a report, the second row sets the user and the date
// interval, and a tab widget below holds the chart and the text lines. A run goes from
// bGetReportClick through askReportInputs and computeReport to showResult, which fills both
// outputs. The shared showing_ flag is set while the page fills its own controls, so that
// rememberChoices and the user combo's handler write nothing back to the options or the current
// user. started must restore the remembered choices before fillUsers runs, and entered refills the
// user list each time the page is entered. Every look change goes through the chart and then
// syncLookChecks, so the checkable menu entries always show the look's state.
QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

// Creates a text-only tool button with a hint; the caller places it in a layout.
QToolButton* viewButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(b, hint);
    return b;
}

// The action is checkable only when asked; its parent owns it.
QAction* action(QObject* parent, const char* name, const QString& text, bool checkable = false) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    return a;
}

// Hides the progress panel again however the run ends.
class ShownWhileRunning {
  public:
    // When show is false, w_ stays null and neither the constructor nor the destructor does
    // anything. When it is true, processing events repaints the panel before the long computation
    // starts, while clicks and keys wait until later.
    ShownWhileRunning(QWidget* w, bool show) : w_(show ? w : nullptr) {
        if (w_) {
            w_->show();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // Runs on every way out of the scope that holds it, including an exception thrown by the
    // computation.
    ~ShownWhileRunning() {
        if (w_) w_->hide();
    }
    // Copying is deleted so that exactly one object hides the panel.
    ShownWhileRunning(const ShownWhileRunning&) = delete;
    ShownWhileRunning& operator=(const ShownWhileRunning&) = delete;

  private:
    QWidget* w_;
};

}  // namespace

ReportsPage::ReportsPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsMainRep"), parent),
      db_(s.db),
      ui_(s.ui),
      clock_(s.clock),
      runHelp_(s.runHelp),
      formats_(s.formats),
      options_(s.options),
      currentUser_(s.currentUser) {
    buildControls();
    // The user code passed with the signal is ignored; showCurrentUser reads the code again.
    connect(&currentUser_, &CurrentUser::changed, this, [this](int) { showCurrentUser(); });
}

void ReportsPage::buildControls() {
    // ---- what to run
    cbRep_ = new QComboBox(this);
    cbRep_->setObjectName(QStringLiteral("cbRep"));
    cbRep_->setEditable(false);  // the title comes only from the list or the chooser
    TypingSwallower::install(cbRep_);
    // The list follows reportList's order, so index 0 is the first report, the same default that
    // started falls back to.
    for (const ReportInfo& r : reportList())
        cbRep_->addItem(r.title);
    cbRep_->setMinimumContentsLength(24);
    setHint(cbRep_, QStringLiteral("Отчет|Какой отчет сформировать"));

    auto* choose = viewButton(this, "SpeedButton38", QStringLiteral("Выбрать..."),
                              QStringLiteral("Выбор отчета|Выбрать отчет из списка по группам"));
    run_ = new QPushButton(QStringLiteral("Сформировать отчет"), this);
    run_->setObjectName(QStringLiteral("bGetReport"));
    setHint(run_, QStringLiteral("Сформировать|Сформировать выбранный отчет"));

    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("DBLookupComboBox3"));
    users_->setMinimumWidth(110);
    setHint(users_, QStringLiteral("Пользователь|Чей отчет формировать"));
    allUsers_ = new QCheckBox(QStringLiteral("Все пользователи"), this);
    allUsers_->setObjectName(QStringLiteral("cbRepAllUsers"));
    setHint(allUsers_, QStringLiteral("Все пользователи|Отчет по всем членам семьи"));

    date1_ = new QDateEdit(this);
    date1_->setObjectName(QStringLiteral("eRepDate1"));
    date2_ = new QDateEdit(this);
    date2_->setObjectName(QStringLiteral("eRepDate2"));
    // Both dates start at today in the short date format until started restores the remembered
    // ones.
    for (QDateEdit* d : {date1_, date2_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(formats_.shortDateFormat());
        d->setDate(clock_.today());
    }
    setHint(date1_, QStringLiteral("Начало интервала|Первый день отчетов за интервал"));
    setHint(date2_, QStringLiteral("Конец интервала|Последний день отчетов за интервал"));

    pgRep_ = new QProgressBar(this);
    pgRep_->setObjectName(QStringLiteral("pgRep"));
    // The 0..100 range matches the clamp in the progress callback of paramsNow.
    pgRep_->setRange(0, 100);
    pgRep_->setValue(0);
    pgRep_->setMaximumWidth(200);
    pStart_ = new QFrame(this);
    pStart_->setObjectName(QStringLiteral("pStart"));
    pStart_->setFrameShape(QFrame::StyledPanel);
    auto* startRow = new QHBoxLayout(pStart_);
    startRow->setContentsMargins(6, 2, 6, 2);
    startRow->addWidget(new QLabel(QStringLiteral("Отчет формируется, подождите..."), pStart_));
    // The panel is shown only while an interval or year report runs.
    pStart_->hide();

    auto* row1 = new QHBoxLayout;
    row1->addWidget(label(this, "Label11", QStringLiteral("Отчет:"), cbRep_));
    row1->addWidget(cbRep_, 1);
    row1->addWidget(choose);
    row1->addWidget(run_);
    row1->addWidget(pStart_);
    row1->addWidget(pgRep_);
    row1->addWidget(helpButton(QStringLiteral("SpeedButton41"), help::Reports, runHelp_, this));
    auto* row2 = new QHBoxLayout;
    row2->addWidget(label(this, "Label12", QStringLiteral("Пользователь:"), users_));
    row2->addWidget(users_);
    row2->addWidget(allUsers_);
    row2->addSpacing(8);
    row2->addWidget(label(this, "Label13", QStringLiteral("Интервал с:"), date1_));
    row2->addWidget(date1_);
    row2->addWidget(label(this, "Label14", QStringLiteral("по:"), date2_));
    row2->addWidget(date2_);
    row2->addStretch(1);

    // ---- the outputs
    pcRep_ = new QTabWidget(this);
    pcRep_->setObjectName(QStringLiteral("pcRep"));
    auto* graphic = new QWidget(pcRep_);
    graphic->setObjectName(QStringLiteral("tsGraphic"));
    // The chart keeps this separator from now on; it does not re-read the formats later.
    chart_ = new ReportChart(formats_.decSep(), graphic);
    auto* text = new QWidget(pcRep_);
    text->setObjectName(QStringLiteral("tsText"));
    memo_ = new QListWidget(text);
    memo_->setObjectName(QStringLiteral("memoRep"));
    memo_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    memo_->setWordWrap(false);
    QFont mono = memo_->font();
    // Asks for a fixed-pitch font for the text lines.
    mono.setStyleHint(QFont::TypeWriter);
    memo_->setFont(mono);
    (new QVBoxLayout(text))->addWidget(memo_);
    // Tab 0 is the chart and tab 1 is the text; showResult switches between them by these indexes.
    pcRep_->addTab(graphic, QStringLiteral("Диаграмма"));
    pcRep_->addTab(text, QStringLiteral("Текст"));

    auto* normal = viewButton(graphic, "sbRepNormal", QStringLiteral("Обычный вид"),
                              QStringLiteral("Обычный вид|Вернуть диаграмме обычный вид"));
    auto* down = viewButton(graphic, "SpeedButton23", QStringLiteral("Ниже"),
                            QStringLiteral("Наклон|Смотреть на диаграмму ниже"));
    auto* up = viewButton(graphic, "SpeedButton24", QStringLiteral("Выше"),
                          QStringLiteral("Наклон|Смотреть на диаграмму выше"));
    auto* rotUp = viewButton(graphic, "SpeedButton25", QStringLiteral("Вправо"),
                             QStringLiteral("Поворот|Повернуть диаграмму вправо"));
    auto* rotDown = viewButton(graphic, "SpeedButton27", QStringLiteral("Влево"),
                               QStringLiteral("Поворот|Повернуть диаграмму влево"));
    auto* turn = viewButton(graphic, "SpeedButton26", QStringLiteral("Вращать"),
                            QStringLiteral("Вращать|Повернуть круг на 10 градусов"));
    auto* print = viewButton(graphic, "sbRepPrint", QStringLiteral("Печать..."),
                             QStringLiteral("Печать|Напечатать диаграмму"));

    // The chart's menu pumG and the page's menu.
    mnSum_ = action(this, "mnSum", QStringLiteral("Подписи с суммами"), true);
    mnProc_ = action(this, "mnProc", QStringLiteral("Подписи с процентами"), true);
    mnLegend_ = action(this, "mnLegend", QStringLiteral("Легенда"), true);
    auto* saveBmp = action(this, "mnRepSaveBMP", QStringLiteral("Сохранить рисунок..."));
    auto* n21 = action(this, "N21", QStringLiteral("Подписи с названиями и суммами"));
    auto* n10 = action(this, "N10", QStringLiteral("Упорядочить доли по величине"));
    auto* n9 = action(this, "N9", QStringLiteral("Выбрать отчет..."));
    auto* n7 = action(this, "N7", QStringLiteral("Печать диаграммы..."));
    auto* pumG = new QMenu(chart_);
    pumG->setObjectName(QStringLiteral("pumG"));
    // The same action objects also go into the page menu, so a mark set once shows in both menus.
    pumG->addActions({mnSum_, mnProc_, n21, mnLegend_});
    pumG->addSeparator();
    pumG->addAction(n10);
    pumG->addSeparator();
    pumG->addActions({saveBmp, n7});
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart_, &QWidget::customContextMenuRequested, this,
            [this, pumG](const QPoint& at) { pumG->popup(chart_->mapToGlobal(at)); });

    auto* menuButton = viewButton(graphic, "sbRepMenu", QStringLiteral("Отчет"),
                                  QStringLiteral("Отчет|Выбор, печать и вид диаграммы"));
    auto* pageMenu = new QMenu(menuButton);
    pageMenu->setObjectName(QStringLiteral("mnRep"));
    pageMenu->addActions({n9, n7});
    pageMenu->addSeparator();
    pageMenu->addActions({n10, n21});
    pageMenu->addSeparator();
    pageMenu->addActions({mnSum_, mnProc_, mnLegend_, saveBmp});
    menuButton->setMenu(pageMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);

    auto* tools = new QHBoxLayout;
    tools->addWidget(menuButton);
    tools->addSpacing(8);
    for (QToolButton* b : {normal, down, up, rotDown, rotUp, turn})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(print);
    auto* graphicColumn = new QVBoxLayout(graphic);
    graphicColumn->addLayout(tools);
    graphicColumn->addWidget(chart_, 1);

    auto* pumMemo = new QMenu(memo_);
    pumMemo->setObjectName(QStringLiteral("pumMemo"));
    auto* memoSave = action(this, "mnMemoSave", QStringLiteral("Сохранить в файл..."));
    auto* n4 = action(this, "N4", QStringLiteral("Очистить"));
    pumMemo->addActions({memoSave, n4});
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this, [this, pumMemo](const QPoint& at) {
        // For a list widget the point is given relative to its viewport, so the mapping starts
        // from the viewport.
        pumMemo->popup(memo_->viewport()->mapToGlobal(at));
    });

    auto* column = new QVBoxLayout(this);
    column->addLayout(row1);
    column->addLayout(row2);
    column->addWidget(pcRep_, 1);

    // ---- what the controls do
    auto guardedly = [this](auto f) { return [this, f] { guarded(f, this); }; };
    connect(run_, &QPushButton::clicked, this, guardedly([this] { bGetReportClick(); }));
    connect(choose, &QToolButton::clicked, this, guardedly([this] { chooseReport(); }));
    connect(n9, &QAction::triggered, this, guardedly([this] { chooseReport(); }));
    connect(n7, &QAction::triggered, this, guardedly([this] { printChart(); }));
    connect(print, &QToolButton::clicked, this, guardedly([this] { printChart(); }));
    connect(saveBmp, &QAction::triggered, this, guardedly([this] { saveChartPicture(); }));
    connect(memoSave, &QAction::triggered, this, guardedly([this] { saveText(); }));
    // Clearing the text list is not wrapped in guarded.
    connect(n4, &QAction::triggered, this, [this] { memo_->clear(); });

    // A checkable action flips its own mark when triggered. The syncLookChecks call that follows
    // resets the marks from the look, so they match whatever the change actually did.
    auto look = [this](auto change) {
        return [this, change] {
            chart_->changeLook(change);
            syncLookChecks();
        };
    };
    connect(mnSum_, &QAction::triggered, this, look([](ChartLook& l) { l.toggleSum(); }));
    connect(mnProc_, &QAction::triggered, this, look([](ChartLook& l) { l.toggleProc(); }));
    connect(n21, &QAction::triggered, this, look([](ChartLook& l) { l.namesAndValues(); }));
    connect(mnLegend_, &QAction::triggered, this,
            look([](ChartLook& l) { l.setLegend(!l.legend()); }));
    connect(n10, &QAction::triggered, this, look([](ChartLook& l) { l.sortSlices(); }));
    connect(normal, &QToolButton::clicked, this, look([](ChartLook& l) { l.normalView(); }));
    // A click on the chart itself resets the view, just like the "Обычный вид" button.
    connect(chart_, &ReportChart::clicked, this, look([](ChartLook& l) { l.normalView(); }));
    connect(down, &QToolButton::clicked, this, look([](ChartLook& l) { l.elevationDown(); }));
    connect(up, &QToolButton::clicked, this, look([](ChartLook& l) { l.elevationUp(); }));
    connect(rotUp, &QToolButton::clicked, this, look([](ChartLook& l) { l.rotationUp(); }));
    connect(rotDown, &QToolButton::clicked, this, look([](ChartLook& l) { l.rotationDown(); }));
    connect(turn, &QToolButton::clicked, this, look([](ChartLook& l) { l.turnPie(); }));
    // Sets the initial marks from the chart's starting look.
    syncLookChecks();

    // Each change of a remembered control is written to the options at once, unless showing_ is
    // set.
    connect(cbRep_, &QComboBox::currentIndexChanged, this, [this] { rememberChoices(); });
    connect(allUsers_, &QCheckBox::toggled, this, [this] { rememberChoices(); });
    connect(date1_, &QDateEdit::dateChanged, this, [this] { rememberChoices(); });
    connect(date2_, &QDateEdit::dateChanged, this, [this] { rememberChoices(); });
    connect(users_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes from a cleared or unmatched list, and showing_ covers the page's own
        // filling; neither case should change the current user.
        if (showing_ || index < 0) return;
        const int user = users_->itemData(index).toInt();
        guarded([&] { currentUser_.set(user); }, this);
    });
}

void ReportsPage::started() {
    // Without the flag, each setter below would fire rememberChoices and store a half-restored
    // state, such as the new title together with the old dates.
    showing_ = true;
    if (options_.cbRep.isEmpty()) {
        cbRep_->setCurrentIndex(0);
    } else {
        // A remembered text that is no report's title shows no report.
        cbRep_->setCurrentIndex(
            cbRep_->findText(options_.cbRep, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    allUsers_->setChecked(options_.cbRepAllUsers);
    // A remembered date that is not valid falls back to today.
    date1_->setDate(options_.eRepDate1.isValid() ? options_.eRepDate1 : clock_.today());
    date2_->setDate(options_.eRepDate2.isValid() ? options_.eRepDate2 : clock_.today());
    showing_ = false;
    rememberChoices();
    // Runs after the flag is cleared; fillUsers sets and restores the flag itself.
    fillUsers();
}

// The users may have changed on their page meanwhile.
void ReportsPage::entered() {
    fillUsers();
}

void ReportsPage::rememberChoices() {
    if (showing_) return;
    options_.cbRep = cbRep_->currentText();
    options_.cbRepAllUsers = allUsers_->isChecked();
    options_.eRepDate1 = date1_->date();
    options_.eRepDate2 = date2_->date();
}

void ReportsPage::fillUsers() {
    // The previous value is restored afterwards, so a call made while the flag is already set
    // leaves it set.
    const bool was = showing_;
    showing_ = true;
    {
        QSignalBlocker block(users_);
        // After a load error the list is emptied instead of being filled from the users table.
        if (db_.DBLoadError()) {
            users_->clear();
        } else {
            fillUserChoice(users_, db_.tbUsers());
        }
    }
    showing_ = was;
    // The selection is made after the signal blocker's scope has ended, through showCurrentUser,
    // which blocks signals itself.
    showCurrentUser();
}

void ReportsPage::showCurrentUser() {
    QSignalBlocker block(users_);
    // findData gives -1 when the current code is not in the list, which leaves no user shown. With
    // signals blocked, selecting the user does not call currentUser_.set again.
    users_->setCurrentIndex(users_->findData(currentUser_.code()));
}

void ReportsPage::syncLookChecks() {
    const ChartLook& l = chart_->look();
    mnSum_->setChecked(l.mnSum());
    mnProc_->setChecked(l.mnProc());
    mnLegend_->setChecked(l.legend());
}

void ReportsPage::clearOutputs() {
    chart_->clear();
    memo_->clear();
}

QStringList ReportsPage::textLines() const {
    QStringList lines;
    // Collects the lines in their shown order for saving.
    for (int i = 0; i < memo_->count(); ++i)
        lines << memo_->item(i)->text();
    return lines;
}

ReportParams ReportsPage::paramsNow() const {
    ReportParams p;
    // These values are read at the moment of the click and serve as the starting values that
    // askReportInputs may change.
    p.now = clock_.now();
    p.from = date1_->date();
    p.to = date2_->date();
    p.allUsers = allUsers_->isChecked();
    p.userCode = currentUser_.code();
    p.currency = options_.eVal;
    p.formats = formats_;
    // The callback keeps only the bar pointer. An out-of-range percent is clamped, e.g. 130 shows
    // as 100, and processing events repaints the bar during the run without handling input.
    p.progress = [bar = pgRep_](int percent) {
        bar->setValue(std::clamp(percent, 0, 100));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return p;
}

void ReportsPage::bGetReportClick() {
    // Both outputs are emptied before anything is asked, so a cancelled
    // chooser leaves no report of another month on show.
    clearOutputs();
    const ReportInfo* report = reportByTitle(cbRep_->currentText());
    // A remembered text that is no report's title runs none: the outputs
    // stay empty.
    if (!report) return;
    const ReportInfo& info = *report;
    // Only interval and year reports show the "please wait" panel.
    const bool long_ = info.input == ReportInput::Interval || info.input == ReportInput::Year;
    const std::optional<ReportParams> params = askReportInputs(ui_, info, paramsNow());
    // Without parameters nothing runs, and the already cleared outputs stay empty.
    if (!params) return;
    std::optional<ReportResult> result;
    {
        // The panel's scope ends before showResult, so the panel is hidden before the results
        // appear, and also when computeReport throws.
        ShownWhileRunning panel(pStart_, long_);
        result = computeReport(db_, ui_, info, *params);
    }
    // Without a result both outputs stay empty.
    if (result) showResult(info, *result);
}

void ReportsPage::showResult(const ReportInfo& info, const ReportResult& result) {
    // The lines are appended; the list was cleared at the start of bGetReportClick.
    memo_->addItems(result.lines);
    ChartContent content;
    content.title = result.titleLines;
    content.barsActive = result.chart == ChartKind::Bar;
    // The points go into only the series that barsActive selects; the other series stays empty.
    std::vector<ChartItem>& series = content.barsActive ? content.bars : content.pie;
    for (const ChartPoint& p : result.points)
        series.push_back(ChartItem{p.value, p.label, p.color});
    // setContent sorts the pie by value when the look asks for sorted slices.
    chart_->setContent(std::move(content));
    // Any other front value leaves the current tab as it is.
    if (info.front == ReportFront::Text) pcRep_->setCurrentIndex(1);
    if (info.front == ReportFront::Chart) pcRep_->setCurrentIndex(0);
}

void ReportsPage::chooseReport() {
    const auto chosen = ui_.run(ReportSelectRequest{});
    if (!chosen) return;
    const int index =
        cbRep_->findText(chosen->DlgReportTitle, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Changing the index fires rememberChoices, which stores the chosen title.
    if (index >= 0) cbRep_->setCurrentIndex(index);
}

void ReportsPage::saveChartPicture() {
    std::optional<QString> path =
        ui_.saveFileName(QStringLiteral("Сохранить диаграмму"),
                         QStringLiteral("Рисунок JPEG (*.jpg)"), QStringLiteral("rep.jpg"));
    if (!path || path->isEmpty()) return;
    // A suffix is added only when there is none, so "rep" becomes "rep.jpg", while "rep.png" is
    // kept as it is and still receives JPEG data because the writer's format is fixed.
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".jpg");
    // The picture is drawn at the chart's screen size, or at 800 x 600 when the chart has no
    // usable size.
    const QImage picture = chart_->picture();
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(*path);
    QString why;
    // The reason in the person's words, from the errno of the failing call.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        why = fileErrorText(file.error(), errno);
    } else {
        QImageWriter writer(&file, "jpg");
        writer.setQuality(92);
        if (!writer.write(picture)) {
            // Only a device error comes from the file; any other writer error is reported as a
            // failure to encode the picture.
            why = writer.error() == QImageWriter::DeviceError
                      ? fileErrorText(file.error(), errno)
                      : QStringLiteral("рисунок не удалось закодировать");
            // Discarding the temporary file leaves any existing file at the path untouched.
            file.cancelWriting();
        } else if (!file.commit()) {
            why = fileErrorText(file.error(), errno);
        }
    }
    // An empty reason means the file was saved, and nothing is shown.
    if (!why.isEmpty()) {
        ui_.message(QStringLiteral("Не удалось сохранить рисунок в файл \"%1\": %2")
                        .arg(QDir::toNativeSeparators(*path), why),
                    QStringLiteral("Ошибка"), MessageKind::Error);
    }
}

void ReportsPage::saveText() {
    std::optional<QString> path =
        ui_.saveFileName(QStringLiteral("Сохранить отчет"),
                         QStringLiteral("Текстовый файл (*.txt)"), QStringLiteral("rep.txt"));
    if (!path || path->isEmpty()) return;
    // As with the picture, ".txt" is added only to a name that has no suffix.
    if (QFileInfo(*path).suffix().isEmpty()) *path += QStringLiteral(".txt");
    QString why;
    // writeTextLines fills why when it fails, and why is then shown with the path.
    if (!writeTextLines(*path, textLines(), &why)) {
        ui_.message(QStringLiteral("Не удалось сохранить отчет в файл \"%1\": %2")
                        .arg(QDir::toNativeSeparators(*path), why),
                    QStringLiteral("Ошибка"), MessageKind::Error);
    }
}

void ReportsPage::printChart() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Велмара. Печать отчета."));
    bool chosen = false;
    // When choosePrinter_ is set, it replaces the print dialog and reports whether a printer was
    // chosen.
    if (choosePrinter_) {
        chosen = choosePrinter_(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Печать отчета"));
        chosen = dialog.exec() == QDialog::Accepted;
    }
    // A cancelled choice prints nothing and shows no message.
    if (!chosen) return;
    QString why;
    // printOn supplies the error text itself, so it is shown without a prefix.
    if (!chart_->printOn(printer, &why)) {
        ui_.message(why, QStringLiteral("Ошибка"), MessageKind::Error);
    }
}

}  // namespace velmara
