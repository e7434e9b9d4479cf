// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/records.h"

#include "common/formats.h"
#include "common/interaction.h"
#include "ledger/balances.h"
#include "ledger/entry_requests.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/text_fold.h"

namespace velmara {

namespace {

struct LedgerFields {
    int code, info, date, month, year, user, account, sum;
};

LedgerFields fieldsOf(Ledger l) {
    if (l == Ledger::Expenses) {
        using namespace F::Rash;
        return {Code, Info, Date, Month, Year, UserPoint, CountPoint, Summ};
    }
    using namespace F::InList;
    return {Code, Info, Date, Month, Year, UserPoint, CountPoint, Summ};
}

// +1 when records of the ledger put money on their account, -1 when they
// take it off.
int direction(Ledger l) {
    return l == Ledger::Expenses ? -1 : 1;
}

// The name of the user the dialog is opened for, which the dialog shows.
QString prepareUser(Database& db, int user) {
    Table& users = db.tbUsers();
    auto r = users.findCode(user);
    if (!r) return QString();
    return users.text(*r, F::Users::Name);
}

// The dialog of the ledger, asked for a new record (no `old`) or to change
// `old`; the record as confirmed, nullopt when cancelled. Both kinds of
// record travel as an Expense: an income's source is in DlgCat.
std::optional<Expense> askEntry(UserInteraction& ui, Ledger l, int user, const QString& userName,
                                const std::optional<Expense>& old,
                                const std::optional<MailPrefill>& mail = std::nullopt) {
    if (l == Ledger::Expenses) {
        ExpenseEntryRequest req;
        req.EditMode = old.has_value();
        req.DlgUser = user;
        req.DlgText = userName;
        if (old) req.record = *old;
        req.mail = mail;
        auto r = ui.run(req);
        if (!r) return std::nullopt;
        return r->expense;
    }
    IncomeEntryRequest req;
    req.EditMode = old.has_value();
    req.DlgUser = user;
    req.DlgText = userName;
    if (old) {
        req.record = {old->DlgUser, old->DlgSum,  old->DlgCount,
                      old->DlgCat,  old->DlgDate, old->DlgInfo};
    }
    req.mail = mail;
    auto r = ui.run(req);
    if (!r) return std::nullopt;
    const Income& i = r->income;
    return Expense{i.DlgUser, i.DlgSum, i.DlgCount, i.DlgInData, 0, i.DlgDate, i.DlgInfo};
}

// The record's own fields of the ledger with the entered values (the sum,
// account, note, date with its month and year, category or source).
FieldValues entryValues(Ledger l, const Expense& d) {
    const LedgerFields f = fieldsOf(l);
    FieldValues values = {{f.sum, d.DlgSum},          {f.account, d.DlgCount},
                          {f.info, d.DlgInfo},        {f.date, d.DlgDate},
                          {f.year, d.DlgDate.year()}, {f.month, d.DlgDate.month()}};
    if (l == Ledger::Expenses) {
        values.push_back({F::Rash::CatPont, d.DlgCat});
        values.push_back({F::Rash::UnCatPoint, d.DlgUnCat});
    } else {
        values.push_back({F::InList::DohodPont, d.DlgCat});
    }
    return values;
}

}  // namespace

Table& ledgerTable(Database& db, Ledger l) {
    return l == Ledger::Expenses ? db.tbRash() : db.tbInList();
}

std::optional<int32_t> addRecord(Database& db, UserInteraction& ui, [[maybe_unused]] QDate today,
                                 Ledger l, const std::optional<MailPrefill>& mail,
                                 const std::function<void(int32_t code)>& alsoCommit) {
    db.PrepareNACount();
    const int user = currentUserCode(db);
    const QString userName = prepareUser(db, user);
    const auto d = askEntry(ui, l, user, userName, std::nullopt, mail);
    if (!d) return std::nullopt;

    const LedgerFields f = fieldsOf(l);
    Table& t = ledgerTable(db, l);
    Database::Operation op(db);
    ChangeCountSum(db, d->DlgCount, direction(l) > 0 ? d->DlgSum : -d->DlgSum);
    FieldValues values = entryValues(l, *d);
    values.push_back({f.user, d->DlgUser});
    const Row r = createRecord(db, l == Ledger::Expenses ? TableId::Rash : TableId::InList, values);
    const std::optional<int32_t> code = t.intValue(r, f.code);
    if (alsoCommit && code) alsoCommit(*code);
    op.commit();
    return code;
}

std::optional<int32_t> editRecord(Database& db, UserInteraction& ui, QDate today, Ledger l,
                                  std::optional<int32_t> recordCode) {
    Table& t = ledgerTable(db, l);
    const auto found = recordCode ? t.findCode(*recordCode) : std::nullopt;
    if (!found) return addRecord(db, ui, today, l);
    db.PrepareNACount();
    const LedgerFields f = fieldsOf(l);
    const Row r = *found;
    const int code = *recordCode;
    Expense old;
    old.DlgUser = t.intOr(r, f.user, 0);
    old.DlgSum = t.money(r, f.sum);
    old.DlgCount = t.intOr(r, f.account, 0);
    if (l == Ledger::Expenses) {
        old.DlgCat = t.intOr(r, F::Rash::CatPont, 0);
        old.DlgUnCat = t.intOr(r, F::Rash::UnCatPoint, 0);
    } else {
        old.DlgCat = t.intOr(r, F::InList::DohodPont, 0);
    }
    old.DlgDate = t.date(r, f.date);
    old.DlgInfo = t.text(r, f.info);
    const QString userName = prepareUser(db, old.DlgUser);
    const auto d = askEntry(ui, l, old.DlgUser, userName, old);
    if (!d) return std::nullopt;

    Database::Operation op(db);
    // The record may have moved while the dialog was open; find it again.
    auto row = t.findCode(code);
    if (!row) {
        op.commit();
        return std::nullopt;
    }
    // The record keeps its user and its account: the balance of the account
    // it was entered on moves by the change of the sum.
    const Money oldSum = t.money(*row, f.sum);
    if (d->DlgSum != oldSum) {
        const Money change = d->DlgSum - oldSum;
        ChangeCountSum(db, d->DlgCount, direction(l) > 0 ? change : -change);
    }
    t.update(*row, entryValues(l, *d));
    op.commit();
    return code;
}

void deleteExpenseRecord(Database& db, Row r) {
    Table& t = db.tbRash();
    if (auto account = t.intValue(r, F::Rash::CountPoint)) {
        ChangeCountSum(db, *account, t.money(r, F::Rash::Summ));
    }
    t.remove(r);
}

void deleteIncomeRecord(Database& db, Row r) {
    Table& t = db.tbInList();
    if (auto account = t.intValue(r, F::InList::CountPoint)) {
        ChangeCountSum(db, *account, -t.money(r, F::InList::Summ));
    }
    t.remove(r);
}

bool deleteRecord(Database& db, UserInteraction& ui, Ledger l, std::optional<int32_t> code) {
    Table& t = ledgerTable(db, l);
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    auto r = code ? t.findCode(*code) : std::nullopt;
    if (!r) return false;
    Database::Operation op(db);
    if (l == Ledger::Expenses) {
        deleteExpenseRecord(db, *r);
    } else {
        deleteIncomeRecord(db, *r);
    }
    op.commit();
    return true;
}

Money monthTotal(Database& db, Ledger l, int month, int year, bool allUsers, int user) {
    Table& t = ledgerTable(db, l);
    Table& counts = db.tbCounts();
    const LedgerFields f = fieldsOf(l);
    std::unordered_map<int32_t, int64_t> rates;  // account -> Kurs raw (1 when empty or 0)
    for (Row a : counts.allRows()) {
        auto code = counts.intValue(a, F::Counts::Code);
        if (!code) continue;
        const Money k = counts.money(a, F::Counts::Kurs);
        rates.emplace(*code, k.isZero() ? Money::kScale : k.raw());
    }
    __int128 total = 0;  // eight decimals
    for (Row r : t.allRows()) {
        if (t.intOr(r, f.month, 0) != month || t.intOr(r, f.year, 0) != year) continue;
        if (!allUsers && t.intOr(r, f.user, INT32_MIN) != user) continue;
        auto sum = t.moneyValue(r, f.sum);
        if (!sum) continue;
        auto it = rates.find(t.intOr(r, f.account, INT32_MIN));
        const int64_t rate = it == rates.end() ? Money::kScale : it->second;
        // A product of two int64 fits; only the running total can overflow.
        if (__builtin_add_overflow(total, static_cast<__int128>(sum->raw()) * rate, &total)) {
            throw MoneyRangeError();
        }
    }
    constexpr __int128 kUnit = static_cast<__int128>(Money::kScale) * Money::kScale;
    const __int128 whole = divideRounded(total, kUnit, Money::Rounding::HalfEven);
    const auto m = Money::fromWide(whole * Money::kScale);
    if (!m) throw MoneyRangeError();
    return *m;
}

namespace {
MonthTotalText totalText(Database& db, const Options& options, const Formats& formats, Ledger l,
                         const char* word, int month, int year, bool all) {
    MonthTotalText out;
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
    if (text.isEmpty()) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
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
    if (!st) throw StoreError(st.message());
}

}  // namespace velmara
