// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/import_columns_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"

namespace velmara {

namespace {

// The largest number of records shown in the sample grid, counted from the first data row.
constexpr int kSampleRows = 20;

QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(180);
    return c;
}

// Returns -1 when nothing is selected. Otherwise it returns the item data: a column index, or -1
// for "—".
int codeOf(const QComboBox* c) {
    return c->currentIndex() < 0 ? -1 : c->currentData().toInt();
}

}  // namespace

// The raw bytes are kept so the file can be parsed again when the encoding or separator changes.
// layout_ starts as the request's layout.
TfmImportColumns::TfmImportColumns(UserInteraction& ui, const CsvColumnsRequest& request,
                                   QWidget* parent)
    : QDialog(parent), ui_(ui), bytes_(request.bytes), layout_(request.layout) {
    setObjectName(QLatin1String(CsvColumnsRequest::dialogClass));
    setWindowTitle(QStringLiteral("Столбцы выписки \"%1\"").arg(request.fileName));

    auto* file = new QGroupBox(QStringLiteral("Файл: "), this);
    encoding_ = combo(file, "cbEncoding");
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Cp1251, TextEncoding::Utf16})
        encoding_->addItem(textEncodingName(e), static_cast<int>(e));
    separator_ = combo(file, "cbSeparator");
    separator_->addItem(QStringLiteral("; (точка с запятой)"), int(';'));
    separator_->addItem(QStringLiteral(", (запятая)"), int(','));
    separator_->addItem(QStringLiteral("табуляция"), int('\t'));
    separator_->addItem(QStringLiteral("| (черта)"), int('|'));
    firstRow_ = new QSpinBox(file);
    firstRow_->setObjectName(QStringLiteral("seFirstRow"));
    // The range is only a placeholder until showLayout sets its upper bound to the number of
    // records.
    firstRow_->setRange(1, 1);
    header_ = new QCheckBox(QStringLiteral("В ней названия столбцов"), file);
    header_->setObjectName(QStringLiteral("cbHeader"));
    auto* fl = new QFormLayout(file);
    fl->addRow(QStringLiteral("Кодировка:"), encoding_);
    fl->addRow(QStringLiteral("Разделитель:"), separator_);
    auto* start = new QHBoxLayout;
    start->addWidget(firstRow_);
    start->addWidget(header_);
    start->addStretch(1);
    fl->addRow(QStringLiteral("Таблица начинается с записи:"), start);

    auto* roles = new QGroupBox(QStringLiteral("Столбцы: "), this);
    date_ = combo(roles, "cbDate");
    dateOrder_ = combo(roles, "cbDateOrder");
    dateOrder_->addItem(QStringLiteral("день.месяц.год"), int(DateOrder::DayMonthYear));
    dateOrder_->addItem(QStringLiteral("год-месяц-день"), int(DateOrder::YearMonthDay));
    dateOrder_->addItem(QStringLiteral("месяц/день/год"), int(DateOrder::MonthDayYear));
    sumMode_ = combo(roles, "cbSumMode");
    sumMode_->addItem(QStringLiteral("одна сумма со знаком"), 0);
    sumMode_->addItem(QStringLiteral("списание и зачисление отдельно"), 1);
    sum_ = combo(roles, "cbSum");
    debit_ = combo(roles, "cbDebit");
    credit_ = combo(roles, "cbCredit");
    positive_ =
        new QCheckBox(QStringLiteral("Расходы записаны без минуса, доходы с минусом"), roles);
    positive_->setObjectName(QStringLiteral("cbExpensesPositive"));
    description_ = combo(roles, "cbDescription");
    description2_ = combo(roles, "cbDescription2");
    category_ = combo(roles, "cbCategory");
    auto* rl = new QFormLayout(roles);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date_);
    dateRow->addWidget(dateOrder_);
    rl->addRow(QStringLiteral("Дата:"), dateRow);
    rl->addRow(QStringLiteral("Сумма:"), sumMode_);
    rl->addRow(QStringLiteral("Сумма со знаком:"), sum_);
    rl->addRow(QString(), positive_);
    rl->addRow(QStringLiteral("Списание:"), debit_);
    rl->addRow(QStringLiteral("Зачисление:"), credit_);
    rl->addRow(QStringLiteral("Описание:"), description_);
    rl->addRow(QStringLiteral("Еще к описанию:"), description2_);
    rl->addRow(QStringLiteral("Категория банка:"), category_);

    sample_ = new QTableWidget(this);
    sample_->setObjectName(QStringLiteral("grdSample"));
    sample_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sample_->verticalHeader()->setDefaultSectionSize(sample_->fontMetrics().height() + 6);

    const ChoiceButtons buttons = makeChoiceButtons(
        this, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });
    auto* top = new QHBoxLayout;
    top->addWidget(file);
    top->addWidget(roles, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(new QLabel(QStringLiteral("Первые строки таблицы:"), this));
    box->addWidget(sample_, 1);
    box->addLayout(buttonRow(buttons));
    resize(900, 620);

    // table_ must be read before showLayout, because the column titles and the spin box range come
    // from it. Sums are taken as separate columns only when there is no sum column and at least
    // one of debit or credit is set. For example, sum -1, debit 3, credit -1 gives apart_ true.
    table_ = readCsvTable(bytes_, layout_.encoding, layout_.separator);
    apart_ = layout_.sum < 0 && (layout_.debit >= 0 || layout_.credit >= 0);
    showLayout(layout_);

    connect(encoding_, &QComboBox::currentIndexChanged, this, [this] { reread(); });
    connect(separator_, &QComboBox::currentIndexChanged, this, [this] { reread(); });
    // apart_ is set before layout() runs, because layout() reads either the sum combo or the debit
    // and credit combos depending on it. showLayout then switches which of them are enabled.
    connect(sumMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Ignored while showLayout is writing the controls.
        if (showing_) return;
        apart_ = index == 1;
        layout_ = layout();
        showLayout(layout_);
    });
    // Any column choice rebuilds layout_ and redraws everything, so the titles and the sample
    // always match the current choices.
    for (QComboBox* c :
         {date_, dateOrder_, sum_, debit_, credit_, description_, description2_, category_}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (showing_) return;
            layout_ = layout();
            showLayout(layout_);
        });
    }
    connect(firstRow_, &QSpinBox::valueChanged, this, [this] {
        if (showing_) return;
        layout_ = layout();
        showLayout(layout_);
    });
    connect(header_, &QCheckBox::toggled, this, [this] {
        if (showing_) return;
        layout_ = layout();
        showLayout(layout_);
    });
    // The sign option changes neither the titles nor the sample, so the layout is only stored and
    // nothing is redrawn.
    connect(positive_, &QCheckBox::toggled, this, [this] {
        if (!showing_) layout_ = layout();
    });
}

CsvLayout TfmImportColumns::layout() const {
    // Starting from layout_ carries over the fields that have no control here, such as columns.
    CsvLayout l = layout_;
    l.encoding = static_cast<TextEncoding>(encoding_->currentData().toInt());
    l.separator = QChar(static_cast<char16_t>(separator_->currentData().toInt()));
    // The spin box counts from 1 and the layout from 0. Showing 3 stores firstRow 2.
    l.firstRow = firstRow_->value() - 1;
    l.header = header_->isChecked();
    l.date = codeOf(date_);
    l.dateOrder = static_cast<DateOrder>(dateOrder_->currentData().toInt());
    const bool apart = apart_;
    // Only the columns of the chosen sum mode reach the result. The other mode's columns are
    // forced to -1, and expensesPositive stays false in separate mode.
    l.sum = apart ? -1 : codeOf(sum_);
    l.debit = apart ? codeOf(debit_) : -1;
    l.credit = apart ? codeOf(credit_) : -1;
    l.expensesPositive = !apart && positive_->isChecked();
    l.description = codeOf(description_);
    l.description2 = codeOf(description2_);
    l.category = codeOf(category_);
    return l;
}

// Parses the bytes again with the chosen encoding and separator, then guesses a fresh layout for
// the new table.
void TfmImportColumns::reread() {
    if (showing_) return;
    const CsvLayout chosen = layout();
    table_ = readCsvTable(bytes_, chosen.encoding, chosen.separator);
    CsvLayout fresh = guessCsvLayout(table_);
    // The choices of the columns stay while the table keeps its width.
    if (fresh.columns == chosen.columns) {
        fresh = chosen;
    }
    // The user's encoding and separator override the guess so the controls do not jump back. For
    // example, if the guess finds 7 columns where the choice had 5, the guessed columns are used
    // with the chosen encoding.
    fresh.encoding = chosen.encoding;
    fresh.separator = chosen.separator;
    layout_ = fresh;
    // Recomputed because layout_ may now be the guess rather than the user's choice.
    apart_ = layout_.sum < 0 && (layout_.debit >= 0 || layout_.credit >= 0);
    showLayout(layout_);
}

void TfmImportColumns::showLayout(const CsvLayout& l) {
    // showing_ stays true while the controls are rewritten, so handlers that still fire leave
    // layout_ alone.
    showing_ = true;
    const QStringList titles = csvColumnTitles(table_, l);
    // Items show 1-based numbers but carry the 0-based column index, and "—" carries -1. If a
    // chosen column no longer exists, for example column 6 in a 4-column table, index 0 is
    // selected, which is "—".
    auto columns = [&](QComboBox* c, int chosen, bool none) {
        const QSignalBlocker block(c);
        c->clear();
        if (none) c->addItem(QStringLiteral("—"), -1);
        for (int i = 0; i < titles.size(); ++i)
            c->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(titles[i]), i);
        const int at = c->findData(chosen);
        c->setCurrentIndex(at >= 0 ? at : 0);
    };
    {
        const QSignalBlocker b1(encoding_), b2(separator_), b3(firstRow_), b4(header_),
            b5(dateOrder_), b6(sumMode_), b7(positive_);
        encoding_->setCurrentIndex(encoding_->findData(static_cast<int>(l.encoding)));
        // A separator that is not in the list shows the first item.
        separator_->setCurrentIndex(std::max(0, separator_->findData(int(l.separator.unicode()))));
        // The upper bound is the record count, at least 1 so that an empty table still leaves a
        // valid range.
        firstRow_->setRange(1, std::max<int>(1, static_cast<int>(table_.records.size())));
        firstRow_->setValue(l.firstRow + 1);
        header_->setChecked(l.header);
        dateOrder_->setCurrentIndex(dateOrder_->findData(static_cast<int>(l.dateOrder)));
        const bool apart = apart_;
        // The sum mode follows apart_ rather than l, since l carries no mode of its own.
        sumMode_->setCurrentIndex(apart ? 1 : 0);
        positive_->setChecked(l.expensesPositive);
        sum_->setEnabled(!apart);
        positive_->setEnabled(!apart);
        debit_->setEnabled(apart);
        credit_->setEnabled(apart);
    }
    columns(date_, l.date, true);
    columns(sum_, l.sum, true);
    columns(debit_, l.debit, true);
    columns(credit_, l.credit, true);
    columns(description_, l.description, true);
    columns(description2_, l.description2, true);
    columns(category_, l.category, true);
    // showSample reads layout() from the controls, so it must run only after every control shows
    // l.
    showing_ = false;
    showSample();
}

void TfmImportColumns::showSample() {
    const CsvLayout l = layout();
    const QStringList titles = csvColumnTitles(table_, l);
    sample_->clear();
    sample_->setColumnCount(static_cast<int>(titles.size()));
    sample_->setHorizontalHeaderLabels(titles);
    // The header row is skipped. firstRow 2 with a header starts the sample at record 3.
    const int from = l.firstRow + (l.header ? 1 : 0);
    std::vector<const CsvRecord*> rows;
    for (int i = std::max(0, from);
         i < static_cast<int>(table_.records.size()) && static_cast<int>(rows.size()) < kSampleRows;
         ++i) {
        rows.push_back(&table_.records[static_cast<size_t>(i)]);
    }
    sample_->setRowCount(static_cast<int>(rows.size()));
    QStringList lines;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The row headers show each record's line number in the file, not its position in the
        // grid.
        lines << QString::number(rows[r]->line);
        // Fields beyond the number of titles are not shown. Short records leave their trailing
        // cells empty.
        for (int c = 0; c < rows[r]->fields.size() && c < titles.size(); ++c) {
            sample_->setItem(static_cast<int>(r), c,
                             new QTableWidgetItem(rows[r]->fields[c].simplified()));
        }
    }
    sample_->setVerticalHeaderLabels(lines);
}

void TfmImportColumns::confirm() {
    const CsvLayout l = layout();
    // The date is checked first, so a missing date gets its own message before the sum check in
    // complete().
    if (l.date < 0) {
        ui_.message(QStringLiteral("Укажите столбец с датой операции."), QStringLiteral("Ошибка"),
                    MessageKind::Error);
        return;
    }
    if (!l.complete()) {
        ui_.message(QStringLiteral("Укажите столбец суммы или столбцы списания и зачисления."),
                    QStringLiteral("Ошибка"), MessageKind::Error);
        return;
    }
    // answer_ is set before accept, so the caller finds it in answer() after the dialog closes.
    answer_ = CsvColumnsResult{l};
    QDialog::accept();
}

void TfmImportColumns::reject() {
    // Cleared so that answer() is empty after a cancel, even if a layout was confirmed earlier.
    answer_.reset();
    QDialog::reject();
}

}  // namespace velmara
