// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/import_rules_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"
#include "ledger/ui/import_choices.h"
#include "store/database.h"

namespace velmara {

namespace {

// Maps a RuleMatch to the text shown in the grid and in the match choice. StartsWith reads
// "начинается с"; any other value reads "содержит".
QString matchText(RuleMatch m) {
    return m == RuleMatch::StartsWith ? QStringLiteral("начинается с") : QStringLiteral("содержит");
}

// Only Expenses reads "Расход"; every other Ledger value reads "Доход".
QString kindText(Ledger k) {
    return k == Ledger::Expenses ? QStringLiteral("Расход") : QStringLiteral("Доход");
}

// Grid items are enabled and selectable but not editable, so the list cannot be typed into. A rule
// changes only through the fields below the list, by way of takeFields.
QTableWidgetItem* cell(const QString& text) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

}  // namespace

// Reuses the preview's target text by building a PreviewLine that carries only the rule's kind,
// cat and uncat. A target that ruleTargetExists rejects reads "(нет категории)" before
// previewTargetText is reached.
QString ruleTargetText(const Database& db, const ImportRule& rule) {
    if (!ruleTargetExists(db, rule)) return QStringLiteral("(нет категории)");
    PreviewLine p;
    p.kind = rule.kind;
    p.cat = rule.cat;
    p.uncat = rule.uncat;
    return previewTargetText(db, p);
}

// ---- TfmImportRules ---------------------------------------------------------

TfmImportRules::TfmImportRules(Database& db, UserInteraction& ui, const ImportRulesRequest&,
                               QWidget* parent)
    : QDialog(parent), db_(db), ui_(ui), rules_(importRules(db)) {
    setObjectName(QLatin1String(ImportRulesRequest::dialogClass));
    setWindowTitle(QStringLiteral("Правила импорта"));

    // Four columns, in the order of the headers: pattern, match, kind and target. showRow fills
    // them in that same order.
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdRules"));
    grid_->setColumnCount(4);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Описание"), QStringLiteral("Как"),
                                      QStringLiteral("Вид"),
                                      QStringLiteral("Категория / источник")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time is current, and the fields below the grid edit that row's rule.
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 260);
    grid_->setColumnWidth(1, 100);
    grid_->setColumnWidth(2, 70);
    grid_->horizontalHeader()->setStretchLastSection(true);

    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("eRulePattern"));
    // The pattern is capped at kTitleWidth characters. TfmImportNewRules cuts proposed patterns to
    // the same width.
    pattern_->setMaxLength(kTitleWidth);
    match_ = new QComboBox(this);
    match_->setObjectName(QStringLiteral("cbRuleMatch"));
    // The item data holds the RuleMatch as an int. takeFields casts it back, and showCurrent finds
    // the item by that data rather than by its position.
    match_->addItem(matchText(RuleMatch::Contains), static_cast<int>(RuleMatch::Contains));
    match_->addItem(matchText(RuleMatch::StartsWith), static_cast<int>(RuleMatch::StartsWith));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("cbRuleKind"));
    // Data 0 means Expenses and 1 means Incomes; every reading of kind_ compares the data with 0.
    // showCurrent sets index 0 or 1 directly, so Expenses must stay the first item.
    kind_->addItem(kindText(Ledger::Expenses), 0);
    kind_->addItem(kindText(Ledger::Incomes), 1);
    cat_ = new QComboBox(this);
    cat_->setObjectName(QStringLiteral("cbRuleCat"));
    uncat_ = new QComboBox(this);
    uncat_->setObjectName(QStringLiteral("cbRuleUnCat"));
    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("bRuleAdd"));
    auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
    remove->setObjectName(QStringLiteral("bRuleDelete"));
    // With autoDefault off, neither button becomes the dialog's default button when focused, so
    // Enter never adds or deletes a rule.
    for (QPushButton* b : {add, remove})
        b->setAutoDefault(false);

    auto* fields = new QFormLayout;
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(match_);
    patternRow->addWidget(pattern_, 1);
    fields->addRow(QStringLiteral("Описание:"), patternRow);
    fields->addRow(QStringLiteral("Вид:"), kind_);
    fields->addRow(QStringLiteral("Категория / источник:"), cat_);
    fields->addRow(QStringLiteral("Подкатегория:"), uncat_);
    auto* edits = new QHBoxLayout;
    edits->addWidget(add);
    edits->addWidget(remove);
    edits->addStretch(1);
    const ChoiceButtons buttons = makeChoiceButtons(
        this, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(fields);
    layout->addLayout(edits);
    layout->addLayout(buttonRow(buttons));
    resize(760, 520);

    // Moving to another row loads that rule into the fields.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    // textEdited fires only on the person's typing, not on showCurrent's setText, so loading a
    // rule does not write it back.
    connect(pattern_, &QLineEdit::textEdited, this, [this] { takeFields(); });
    connect(match_, &QComboBox::currentIndexChanged, this, [this] { takeFields(); });
    // A new kind refills the target list with that kind's choices and empties the subcategory list
    // (code 0). The early return stops showCurrent's own setCurrentIndex from refilling here.
    // showing_ keeps the refills' index changes on cat_ and uncat_ from running their handlers, so
    // takeFields stores the rule once, at the end.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        if (showing_) return;
        showing_ = true;
        const Ledger k = kind_->currentData().toInt() == 0 ? Ledger::Expenses : Ledger::Incomes;
        fillTargetChoice(cat_, db_, k, true);
        fillSubcategoryChoice(uncat_, db_, 0);
        showing_ = false;
        takeFields();
    });
    // Only expenses have subcategories. An income source, or category 0, gets the list built for
    // code 0. An expense category then preselects its default subcategory, which takeFields stores
    // together with the category.
    connect(cat_, &QComboBox::currentIndexChanged, this, [this] {
        if (showing_) return;
        showing_ = true;
        const int cat = cat_->currentData().toInt();
        const bool expense = kind_->currentData().toInt() == 0;
        fillSubcategoryChoice(uncat_, db_, expense ? cat : 0);
        if (expense && cat) selectCode(uncat_, StatementPreview::defaultSubcategory(db_, cat));
        showing_ = false;
        takeFields();
    });
    connect(uncat_, &QComboBox::currentIndexChanged, this, [this] { takeFields(); });
    // Appends a rule with an empty pattern. Making its row current runs showCurrent through
    // currentCellChanged, and the focus goes to the pattern so the person can type it at once.
    // confirm refuses the rule while the pattern stays blank.
    connect(add, &QPushButton::clicked, this, [this] {
        ImportRule r;
        r.pattern = QString();
        rules_.push_back(r);
        showRules();
        grid_->setCurrentCell(static_cast<int>(rules_.size()) - 1, 0);
        pattern_->setFocus();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = grid_->currentRow();
        // Nothing is removed without a current row.
        if (row < 0 || row >= static_cast<int>(rules_.size())) return;
        rules_.erase(rules_.begin() + row);
        showRules();
        // The same row index stays current, or the last row when the deleted rule was the last.
        // For example, with 3 rules, deleting row 2 makes row 1 current. No row is current once
        // the list is empty.
        if (!rules_.empty()) grid_->setCurrentCell(std::min<int>(row, rules_.size() - 1), 0);
        // Called directly because setCurrentCell to the cell that was already current emits
        // nothing. This refreshes the fields with the rule that now sits at that row, or disables
        // them when no rule is left.
        showCurrent();
    });
    showRules();
    if (!rules_.empty()) grid_->setCurrentCell(0, 0);
    showCurrent();
}

void TfmImportRules::showRules() {
    // Signals are blocked during the rebuild, so the current-cell changes caused by setRowCount do
    // not run showCurrent on rows not yet filled.
    const QSignalBlocker block(grid_);
    grid_->setRowCount(static_cast<int>(rules_.size()));
    for (int i = 0; i < static_cast<int>(rules_.size()); ++i)
        showRow(i);
}

void TfmImportRules::showRow(int row) {
    const ImportRule& r = rules_[static_cast<size_t>(row)];
    grid_->setItem(row, 0, cell(r.pattern));
    grid_->setItem(row, 1, cell(matchText(r.match)));
    grid_->setItem(row, 2, cell(kindText(r.kind)));
    // A rule with category 0 reads "не выбрана" instead of a target text.
    grid_->setItem(row, 3, cell(r.cat ? ruleTargetText(db_, r) : QStringLiteral("не выбрана")));
}

void TfmImportRules::showCurrent() {
    const int row = grid_->currentRow();
    // any is false both with no current row and with a row index outside rules_.
    const bool any = row >= 0 && row < static_cast<int>(rules_.size());
    // While showing_ is set, the setText, setCurrentIndex and refill calls below cannot reach
    // takeFields. Without it, a half-loaded set of fields would overwrite the rule.
    showing_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{pattern_, match_, kind_, cat_, uncat_})
        w->setEnabled(any);
    if (any) {
        const ImportRule& r = rules_[static_cast<size_t>(row)];
        pattern_->setText(r.pattern);
        match_->setCurrentIndex(match_->findData(static_cast<int>(r.match)));
        kind_->setCurrentIndex(r.kind == Ledger::Expenses ? 0 : 1);
        // The target list depends on the kind, so it is refilled before the rule's cat is
        // selected. For expenses the subcategory list depends on that cat, so it is filled next,
        // and uncat is selected last.
        fillTargetChoice(cat_, db_, r.kind, true);
        selectCode(cat_, r.cat);
        fillSubcategoryChoice(uncat_, db_, r.kind == Ledger::Expenses ? r.cat : 0);
        selectCode(uncat_, r.uncat);
    } else {
        // Without a rule only the pattern is cleared; the choices keep their last contents but are
        // disabled.
        pattern_->clear();
    }
    showing_ = false;
}

void TfmImportRules::takeFields() {
    // Skips the writes caused by loading a rule into the fields.
    if (showing_) return;
    const int row = grid_->currentRow();
    // Field changes with no current rule are dropped.
    if (row < 0 || row >= static_cast<int>(rules_.size())) return;
    ImportRule& r = rules_[static_cast<size_t>(row)];
    r.pattern = pattern_->text();
    r.match = static_cast<RuleMatch>(match_->currentData().toInt());
    r.kind = kind_->currentData().toInt() == 0 ? Ledger::Expenses : Ledger::Incomes;
    r.cat = cat_->currentData().toInt();
    // An income rule never keeps a subcategory; uncat is forced to 0 whatever the hidden choice
    // holds.
    r.uncat = r.kind == Ledger::Expenses ? uncat_->currentData().toInt() : 0;
    // Grid signals are blocked while the row is redrawn, so replacing its items does not run
    // showCurrent in the middle of an edit.
    const QSignalBlocker block(grid_);
    showRow(row);
}

void TfmImportRules::confirm() {
    // Checks the rules in list order and stops at the first bad one: its pattern is blank after
    // simplified(), or it has no category. That rule is made current and the message numbers rules
    // from 1. For example, a third rule with only spaces gives "У правила 3 не задан текст
    // описания." The dialog stays open and answer_ is unchanged.
    for (size_t i = 0; i < rules_.size(); ++i) {
        const ImportRule& r = rules_[i];
        QString why;
        if (r.pattern.simplified().isEmpty()) {
            why = QStringLiteral("не задан текст описания");
        } else if (r.cat == 0) {
            why = r.kind == Ledger::Expenses ? QStringLiteral("не выбрана категория")
                                             : QStringLiteral("не выбран источник дохода");
        }
        if (!why.isEmpty()) {
            grid_->setCurrentCell(static_cast<int>(i), 0);
            ui_.message(QStringLiteral("У правила %1 %2.").arg(i + 1).arg(why),
                        QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        }
    }
    // The whole list is handed back, including rules nobody touched.
    answer_ = ImportRulesResult{rules_};
    QDialog::accept();
}

void TfmImportRules::reject() {
    // A cancelled dialog reports nullopt even if an earlier confirm had set an answer.
    answer_.reset();
    QDialog::reject();
}

// ---- TfmImportNewRules ------------------------------------------------------

TfmImportNewRules::TfmImportNewRules(Database& db, const RuleProposalRequest& request,
                                     QWidget* parent)
    : QDialog(parent), proposals_(request.proposals) {
    setObjectName(QLatin1String(RuleProposalRequest::dialogClass));
    setWindowTitle(QStringLiteral("Запомнить правила"));
    // One row per proposal, in the order of request.proposals. confirm relies on the row index to
    // find the proposal.
    grid_ = new QTableWidget(static_cast<int>(proposals_.size()), 4, this);
    grid_->setObjectName(QStringLiteral("grdNewRules"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Описание содержит"), QStringLiteral("Вид"),
                                      QStringLiteral("Категория / источник"),
                                      QStringLiteral("Например")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 240);
    grid_->setColumnWidth(1, 70);
    grid_->setColumnWidth(2, 200);
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(proposals_.size()); ++i) {
        const ImportRule& r = proposals_[static_cast<size_t>(i)];
        // Only the pattern cell is editable and checkable. Every proposal starts ticked, so
        // "Запомнить" with no changes keeps all of them.
        auto* pattern = new QTableWidgetItem(r.pattern.left(kTitleWidth));
        pattern->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                          Qt::ItemIsUserCheckable);
        pattern->setCheckState(Qt::Checked);
        grid_->setItem(i, 0, pattern);
        grid_->setItem(i, 1, cell(kindText(r.kind)));
        grid_->setItem(i, 2, cell(ruleTargetText(db, r)));
        // Examples pair with proposals by index. A proposal without an example gets an empty cell.
        grid_->setItem(i, 3, cell(i < request.examples.size() ? request.examples[i] : QString()));
    }
    auto* text = new QLabel(
        QStringLiteral("Эти категории выбраны вручную. Отмеченные станут правилами и будут "
                       "предлагаться при следующих импортах; текст правила можно изменить."),
        this);
    text->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("Запомнить"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    auto* cancel = new QPushButton(QStringLiteral("Не запоминать"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(820, 360);
}

// Each ticked row becomes its proposal with the edited pattern, whitespace simplified; for
// example, "  кафе   у дома " becomes "кафе у дома". Unticked rows, and rows whose text is empty
// after simplifying, are dropped. Kind and target stay as proposed.
void TfmImportNewRules::confirm() {
    RuleProposalResult result;
    for (int i = 0; i < static_cast<int>(proposals_.size()); ++i) {
        const QTableWidgetItem* item = grid_->item(i, 0);
        if (!item || item->checkState() != Qt::Checked) continue;
        ImportRule r = proposals_[static_cast<size_t>(i)];
        r.pattern = item->text().simplified();
        if (r.pattern.isEmpty()) continue;
        result.chosen.push_back(r);
    }
    // Set even when nothing was chosen: "Запомнить" with every box cleared hands back an empty
    // list, not nullopt.
    answer_ = std::move(result);
    QDialog::accept();
}

// Clears answer_, so "Не запоминать" or closing the window reports nullopt.
void TfmImportNewRules::reject() {
    answer_.reset();
    QDialog::reject();
}

}  // namespace velmara
