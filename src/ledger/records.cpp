// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/records.h"

#include "common/formats.h"
#include "common/interaction.h"
#include "funds/account_rates.h"
#include "ledger/balances.h"
#include "ledger/entry_requests.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/text_fold.h"

namespace velmara {

namespace {

const RecordFields& fieldsOf(Ledger l) {
    return l == Ledger::Expenses ? kExpenseFields : kIncomeFields;
}

// The name of the user the dialog is opened for, which the dialog shows.
QString prepareUser(Database& db, int user) {
    Table& users = db.tbUsers();
    auto r = users.findCode(user);
    // An unknown user code gives an empty name.
    if (!r) return QString();
    return users.text(*r, F::Users::Name);
}

// What a record does to its account's balance: an expense takes its sum
// off, an income puts it on.
Money balanceChange(const Expense& e) {
    return -e.DlgSum;
}
Money balanceChange(const Income& i) {
    return i.DlgSum;
}

// The record's own fields with the entered values (the sum, the account, the
// note, the date with its month and year, the category or source); the user
// is written only when the record is made.
FieldValues entryValues(const Expense& e) {
    const RecordFields& f = kExpenseFields;
    return {{f.sum, e.DlgSum},   {f.account, e.DlgCount},    {f.info, e.DlgInfo},
            {f.date, e.DlgDate}, {f.year, e.DlgDate.year()}, {f.month, e.DlgDate.month()},
            {f.group, e.DlgCat}, {f.subgroup, e.DlgUnCat}};
}
FieldValues entryValues(const Income& i) {
    const RecordFields& f = kIncomeFields;
    return {{f.sum, i.DlgSum},     {f.account, i.DlgCount},    {f.info, i.DlgInfo},
            {f.date, i.DlgDate},   {f.year, i.DlgDate.year()}, {f.month, i.DlgDate.month()},
            {f.group, i.DlgInData}};
}

// The account's balance is changed before the record is created, both inside the caller's
// operation. Only here is the user added to the values. The returned code is the new row's code,
// or 0 when it is empty.
template <class Entry>
int32_t post(Operation& op, const RecordFields& f, const Entry& entry) {
    ChangeCountSum(op, entry.DlgCount, balanceChange(entry));
    FieldValues values = entryValues(entry);
    values.push_back({f.user, entry.DlgUser});
    const Row r = createRecord(op, f.table, values);
    return op.db().table(f.table).intOr(r, f.code, 0);
}

// The stored record as its dialog shows it.
Expense readExpense(const Table& t, Row r) {
    const RecordFields& f = kExpenseFields;
    // Empty integer fields are read as 0.
    return Expense{t.intOr(r, f.user, 0),  t.money(r, f.sum),         t.intOr(r, f.account, 0),
                   t.intOr(r, f.group, 0), t.intOr(r, f.subgroup, 0), t.date(r, f.date),
                   t.text(r, f.info)};
}
Income readIncome(const Table& t, Row r) {
    const RecordFields& f = kIncomeFields;
    return Income{t.intOr(r, f.user, 0),  t.money(r, f.sum), t.intOr(r, f.account, 0),
                  t.intOr(r, f.group, 0), t.date(r, f.date), t.text(r, f.info)};
}

// The dialog of the ledger, asked for a new record (no `old`) or to change
// `old`; the record as confirmed, nullopt when cancelled.
std::optional<Expense> askExpense(UserInteraction& ui, int user, const QString& userName,
                                  const std::optional<Expense>& old,
                                  const std::optional<MailPrefill>& mail = std::nullopt) {
    ExpenseEntryRequest req;
    // A present `old` switches the dialog to edit mode and supplies the record it shows; a
    // cancelled dialog gives nullopt and nothing is written.
    req.EditMode = old.has_value();
    req.DlgUser = user;
    req.DlgText = userName;
    if (old) req.record = *old;
    req.mail = mail;
    auto r = ui.run(req);
    if (!r) return std::nullopt;
    return r->expense;
}
std::optional<Income> askIncome(UserInteraction& ui, int user, const QString& userName,
                                const std::optional<Income>& old,
                                const std::optional<MailPrefill>& mail = std::nullopt) {
    IncomeEntryRequest req;
    req.EditMode = old.has_value();
    req.DlgUser = user;
    req.DlgText = userName;
    if (old) req.record = *old;
    req.mail = mail;
    auto r = ui.run(req);
    if (!r) return std::nullopt;
    return r->income;
}

// Writes the confirmed `entry` over the record with `code`, in one
// operation. The record keeps its user and its account: the balance of the
// account it was entered on moves by the change of the sum.
template <class Entry>
std::optional<int32_t> rewrite(Database& db, const RecordFields& f, int32_t code,
                               const Entry& entry) {
    Table& t = db.table(f.table);
    Database::Operation op(db);
    // The record may have moved while the dialog was open; find it again.
    const auto row = t.findCode(code);
    if (!row) {
        op.commit();
        return std::nullopt;
    }
    const Money oldSum = t.money(*row, f.sum);
    // Only the difference of the sums moves the balance, on the confirmed entry's account. For
    // example, an expense changed from 100 to 120 gives a change of 20, so 20 is taken off. An
    // unchanged sum leaves every balance as it was.
    if (entry.DlgSum != oldSum) {
        Entry change = entry;
        change.DlgSum = entry.DlgSum - oldSum;
        ChangeCountSum(op, entry.DlgCount, balanceChange(change));
    }
    // entryValues holds no user field, so the stored user is kept.
    t.update(op, *row, entryValues(entry));
    op.commit();
    return code;
}

}  // namespace

Table& ledgerTable(Database& db, Ledger l) {
    return db.table(fieldsOf(l).table);
}

int32_t postRecord(Operation& op, const Expense& expense) {
    return post(op, kExpenseFields, expense);
}

int32_t postRecord(Operation& op, const Income& income) {
    return post(op, kIncomeFields, income);
}

// The dialog runs before any operation is opened. The record, its balance change and alsoCommit's
// own changes then go into one operation and are committed together. A cancelled dialog writes
// nothing and returns nullopt.
std::optional<int32_t> addRecord(Database& db, UserInteraction& ui, [[maybe_unused]] QDate today,
                                 Ledger l, const std::optional<MailPrefill>& mail,
                                 const std::function<void(Operation&, int32_t code)>& alsoCommit) {
    const int user = currentUserCode(db);
    const QString userName = prepareUser(db, user);
    auto posted = [&db, &alsoCommit](const auto& entry) {
        Database::Operation op(db);
        const int32_t code = postRecord(op, entry);
        if (alsoCommit) alsoCommit(op, code);
        op.commit();
        return code;
    };
    if (l == Ledger::Expenses) {
        const auto e = askExpense(ui, user, userName, std::nullopt, mail);
        if (!e) return std::nullopt;
        return posted(*e);
    }
    const auto i = askIncome(ui, user, userName, std::nullopt, mail);
    if (!i) return std::nullopt;
    return posted(*i);
}

std::optional<int32_t> editRecord(Database& db, UserInteraction& ui, QDate today, Ledger l,
                                  std::optional<int32_t> recordCode) {
    const RecordFields& f = fieldsOf(l);
    Table& t = db.table(f.table);
    // When no code is given or the record is not found, this acts as addRecord and asks for a new
    // record.
    const auto found = recordCode ? t.findCode(*recordCode) : std::nullopt;
    if (!found) return addRecord(db, ui, today, l);
    // The dialog is opened for the record's own user, not for the current user.
    const int user = t.intOr(*found, f.user, 0);
    const QString userName = prepareUser(db, user);
    if (l == Ledger::Expenses) {
        const auto e = askExpense(ui, user, userName, readExpense(t, *found));
        if (!e) return std::nullopt;
        return rewrite(db, f, *recordCode, *e);
    }
    const auto i = askIncome(ui, user, userName, readIncome(t, *found));
    if (!i) return std::nullopt;
    return rewrite(db, f, *recordCode, *i);
}

void deleteExpenseRecord(Operation& op, Row r) {
    Table& t = op.db().tbRash();
    // Deleting reverses the record's effect: an expense had taken its sum off, so the sum is added
    // back. A record with no account is only removed.
    if (auto account = t.intValue(r, F::Rash::CountPoint)) {
        ChangeCountSum(op, *account, t.money(r, F::Rash::Summ));
    }
    t.remove(op, r);
}

void deleteIncomeRecord(Operation& op, Row r) {
    Table& t = op.db().tbInList();
    if (auto account = t.intValue(r, F::InList::CountPoint)) {
        // An income had put its sum on, so its sum is taken off the account again.
        ChangeCountSum(op, *account, -t.money(r, F::InList::Summ));
    }
    t.remove(op, r);
}

bool deleteRecord(Database& db, UserInteraction& ui, Ledger l, std::optional<int32_t> code) {
    Table& t = ledgerTable(db, l);
    // The question comes before the lookup. False when the person refuses or the record no longer
    // exists, and then nothing changes.
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    auto r = code ? t.findCode(*code) : std::nullopt;
    if (!r) return false;
    Database::Operation op(db);
    if (l == Ledger::Expenses) {
        deleteExpenseRecord(op, *r);
    } else {
        deleteIncomeRecord(op, *r);
    }
    op.commit();
    return true;
}

Money monthTotal(Database& db, Ledger l, int month, int year, bool allUsers, int user) {
    Table& t = ledgerTable(db, l);
    const RecordFields& f = fieldsOf(l);
    const AccountRates rates(db.tbCounts());
    __int128 total = 0;  // eight decimals
    // Only records of the given month and year are counted, and only the given user's unless
    // allUsers is set. Records with an empty sum are skipped. Each sum is multiplied by its
    // account's raw rate, so the total carries two scale factors.
    for (Row r : t.allRows()) {
        if (t.intOr(r, f.month, 0) != month || t.intOr(r, f.year, 0) != year) continue;
        if (!allUsers && t.intOr(r, f.user, INT32_MIN) != user) continue;
        auto sum = t.moneyValue(r, f.sum);
        if (!sum) continue;
        const int64_t rate = rates.rateOfRaw(t.intOr(r, f.account, Table::kEmptyInt));
        // A product of two int64 fits; only the running total can overflow.
        if (__builtin_add_overflow(total, static_cast<__int128>(sum->raw()) * rate, &total)) {
            throw MoneyRangeError();
        }
    }
    constexpr __int128 kUnit = static_cast<__int128>(Money::kScale) * Money::kScale;
    // Dividing by the square of the scale rounds the total, half to even, to a whole unit; for
    // example, 2.5 becomes 2 and 3.5 becomes 4. Multiplying by the scale then turns it back into a
    // Money raw value.
    const __int128 whole = divideRounded(total, kUnit, Money::Rounding::HalfEven);
    const auto m = Money::fromWide(whole * Money::kScale);
    // A total that overflows or falls outside Money's range raises MoneyRangeError instead of
    // giving a wrong sum.
    if (!m) throw MoneyRangeError();
    return *m;
}

namespace {
MonthTotalText totalText(Database& db, const Options& options, const Formats& formats, Ledger l,
                         const char* word, int month, int year, bool all) {
    MonthTotalText out;
    // The month is padded to two digits, so month 3 of year Y gives "Расход за 03.Y = ".
    out.label = QStringLiteral("%1 за %2.%3 = ")
                    .arg(QString::fromUtf8(word))
                    .arg(month, 2, 10, QLatin1Char('0'))
                    .arg(year);
    try {
        const Money total = monthTotal(db, l, month, year, all, currentUserCode(db));
        out.value = total.toString(formats.decSep()) + QLatin1Char(' ') + options.eVal;
    } catch (const MoneyRangeError& e) {
        // Shown in place of the total: the page asks for it at every refresh,
        // where a message box would come back again and again.
        out.value = e.message();
    }
    return out;
}
}  // namespace

// The expense list's month, year and "По всем" options are used; GetCurMonthGSum uses the income
// list's.
MonthTotalText GetCurMonthRSum(Database& db, const Options& options, const Formats& formats) {
    const Options& o = options;
    return totalText(db, options, formats, Ledger::Expenses, "Расход", o.seMonthOut, o.seYearOut,
                     o.cbOutListAll);
}

MonthTotalText GetCurMonthGSum(Database& db, const Options& options, const Formats& formats) {
    const Options& o = options;
    return totalText(db, options, formats, Ledger::Incomes, "Доход", o.seMonthIn, o.seYearIn,
                     o.cbInListAll);
}

// Titles must match exactly; an unknown title or a title of the other ledger gives an empty
// string. "Ед." sorts by the account field, as the account column does.
QString sortFieldForTitle(Ledger l, const QString& title) {
    static const std::pair<const char16_t*, const char*> expense[] = {
        {u"Категория расхода", "CatPont"},
        {u"Подкатегория", "UnCatPoint"},
        {u"Пользователь", "UserPoint"},
        {u"Списать со счета", "CountPoint"},
        {u"Дата", "Date"},
        {u"Примечание", "Info"},
        {u"Ед.", "CountPoint"},
        {u"Сумма", "Summ"}};
    static const std::pair<const char16_t*, const char*> income[] = {
        {u"Источник дохода", "DohodPont"}, {u"Пользователь", "UserPoint"},
        {u"На счет", "CountPoint"},        {u"Дата", "Date"},
        {u"Примечание", "Info"},           {u"Сумма", "Summ"}};
    if (l == Ledger::Expenses) {
        for (const auto& [t, f] : expense) {
            if (title == QString::fromUtf16(t)) return QString::fromLatin1(f);
        }
    } else {
        for (const auto& [t, f] : income) {
            if (title == QString::fromUtf16(t)) return QString::fromLatin1(f);
        }
    }
    return QString();
}

std::optional<int32_t> firstCodeBeginningWith(const Table& t, const std::vector<Row>& rows,
                                              int field, const QString& text) {
    // An empty text finds nothing, rather than matching the first row.
    if (text.isEmpty()) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Both the search text and each stored text are compared in folded form. The rows are searched
    // in the order given, and the first match returns the value of field 0 of that row.
    const std::string needle = foldUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (Row r : rows) {
        const auto [bytes, len] = t.textBytes(r, field);
        if (foldedStartsWith(bytes, len, needle)) return t.intValue(r, 0);
    }
    return std::nullopt;
}

std::optional<int32_t> findByNote(const Table& t, const std::vector<Row>& rows, Ledger l,
                                  const QString& text) {
    return firstCodeBeginningWith(t, rows, fieldsOf(l).info, text);
}

void setListFilterByMonth(Options& options, Ledger l, bool on) {
    (l == Ledger::Expenses ? options.cbOutListFilter : options.cbInListFilter) = on;
}

void setListAllUsers(Options& options, Ledger l, bool on) {
    (l == Ledger::Expenses ? options.cbOutListAll : options.cbInListAll) = on;
}

// The month and year are stored. The month filter is always left off afterwards, and the result is
// true only when it had been on.
bool setListMonth(Options& options, Ledger l, int month, int year) {
    Options& o = options;
    const bool exp = l == Ledger::Expenses;
    (exp ? o.seMonthOut : o.seMonthIn) = month;
    (exp ? o.seYearOut : o.seYearIn) = year;
    bool& byMonth = exp ? o.cbOutListFilter : o.cbInListFilter;
    if (!byMonth) return false;
    byMonth = false;
    return true;
}

void refreshIncomeList(Database& db) {
    Status st = db.saveTable(TableId::InList);
    // The income table is saved, and a failed save becomes a StoreError carrying its message.
    if (!st) throw StoreError(st.message());
}

}  // namespace velmara
