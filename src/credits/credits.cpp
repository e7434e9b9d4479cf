// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/credits.h"

#include "accounts/account_choice_request.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "credits/credit_requests.h"
#include "ledger/balances.h"
#include "store/cascade.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// Missing whole numbers read as 0 through intOr.
CreditValues valuesOf(const Table& t, Row r) {
    using namespace F::Credit;
    CreditValues v;
    v.CredIsCredit = t.boolean(r, IsCredit);
    v.CredName = t.text(r, Name);
    v.CredSumStart = t.money(r, SumStart);
    v.CredMonthSum = t.money(r, MonthSum);
    v.CredDolgSum = t.money(r, DolgSum);
    v.CredMonthCount = t.intOr(r, MonthCount, 0);
    v.CredMonthOut = t.intOr(r, MonthOut, 0);
    v.CredDate = t.date(r, Date);
    v.CredDateStart = t.date(r, DateStart);
    v.CredDateDolg = t.date(r, DateDolg);
    v.CredDisabled = t.boolean(r, Disabled);
    return v;
}

// The fields the dialog decides; Code, UserPoint, C and U are not among them.
FieldValues fieldsOf(const CreditValues& v) {
    using namespace F::Credit;
    // The pairs handed to createRecord and update; addCredit appends the owner itself.
    return {{IsCredit, v.CredIsCredit}, {Name, v.CredName},
            {SumStart, v.CredSumStart}, {MonthSum, v.CredMonthSum},
            {DolgSum, v.CredDolgSum},   {DateStart, v.CredDateStart},
            {Date, v.CredDate},         {Disabled, v.CredDisabled},
            {DateDolg, v.CredDateDolg}, {MonthCount, v.CredMonthCount},
            {MonthOut, v.CredMonthOut}};
}

// An unknown user code gives an empty name.
QString userName(Database& db, int user) {
    Table& users = db.tbUsers();
    const auto r = users.findCode(user);
    return r ? users.text(*r, F::Users::Name) : QString();
}

// The edit dialog over the record `code`; what it confirmed.
std::optional<CreditDialogResult> askEdit(Database& db, UserInteraction& ui, int32_t code) {
    // nullopt both when the record is gone and when the dialog is cancelled; callers cannot tell
    // the two apart.
    Table& t = db.tbCredit();
    const auto r = t.findCode(code);
    if (!r) return std::nullopt;
    CreditDialogRequest req;
    req.EditMode = true;
    req.DlgUser = t.intOr(*r, F::Credit::UserPoint, 0);
    req.DlgText = userName(db, req.DlgUser);
    req.values = valuesOf(t, *r);
    return ui.run(req);
}

}  // namespace

// Returns the new record's code, or nullopt when either dialog was cancelled; nothing is written
// before both answers are in.
std::optional<int32_t> addCredit(Database& db, UserInteraction& ui, int user) {
    CreditDialogRequest req;
    req.EditMode = false;
    req.DlgUser = user;
    const auto d = ui.run(req);
    if (!d) return std::nullopt;
    const CreditValues& v = d->values;

    // The borrowed money of a debt comes onto an account; without that
    // choice the debt is not recorded at all.
    std::optional<AccountChoiceResult> account;
    if (!v.CredIsCredit) {
        // The account choice is offered the chosen owner and the debt's sum.
        account = ui.run(AccountChoiceRequest{true, d->DlgUser, v.CredDolgSum});
        if (!account) return std::nullopt;
    }

    // The new record and the account change are made inside one operation and committed together
    // at its end.
    Database::Operation op(db);
    op.describe(
        (v.CredIsCredit ? QStringLiteral("новый кредит «%1»") : QStringLiteral("новый долг «%1»"))
            .arg(v.CredName),
        v.CredIsCredit ? v.CredSumStart : v.CredDolgSum);
    FieldValues values = fieldsOf(v);
    values.push_back({F::Credit::UserPoint, d->DlgUser});
    const Row r = createRecord(op, TableId::Credit, values);
    // The code is read back from the created row.
    const auto code = db.tbCredit().intValue(r, F::Credit::Code);
    // A debt of zero is still recorded, but no account is changed.
    if (account && account->DlgSum > Money())
        ChangeCountSum(op, account->DlgCount, account->DlgSum);
    op.commit();
    return code;
}

bool editCredit(Database& db, UserInteraction& ui, int32_t code) {
    const auto d = askEdit(db, ui, code);
    if (!d) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("изменение кредита «%1»").arg(d->values.CredName));
    // The record is looked up again after the dialog; if it is gone, nothing is committed and the
    // answer is false.
    const auto r = db.tbCredit().findCode(code);
    if (!r) return false;
    db.tbCredit().update(op, *r, fieldsOf(d->values));
    op.commit();
    return true;
}

bool setMonthsLeft(Database& db, UserInteraction& ui, int32_t code, const QString& typed) {
    bool ok = false;
    const QString text = typed.trimmed();
    const int months = text.toInt(&ok);
    // The typed text is checked before the dialog opens; anything other than a whole number of 0
    // or more refuses without changes.
    if (!ok || months < 0) {
        ui.message(QStringLiteral("\"%1\" не является целым числом месяцев.").arg(text),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    if (!db.tbCredit().findCode(code)) return false;
    // The dialog's answer decides only whether its values are written as well; the typed months
    // are set either way.
    const auto d = askEdit(db, ui, code);
    Database::Operation op(db);
    op.describe(QStringLiteral("изменение кредита «%1»")
                    .arg(db.tbCredit().text(*db.tbCredit().findCode(code), F::Credit::Name)));
    const auto r = db.tbCredit().findCode(code);
    if (!r) return false;
    if (d) db.tbCredit().update(op, *r, fieldsOf(d->values));
    // Written after the dialog's values, so the typed count wins: typing 5 and confirming 12 in
    // the dialog stores 5.
    db.tbCredit().setValue(op, *r, F::Credit::MonthCount, months);
    op.commit();
    return true;
}

bool deleteCredit(Database& db, UserInteraction& ui, int32_t code) {
    if (!db.tbCredit().findCode(code)) return false;
    // The question's default answer is No, so Enter keeps the record.
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление кредита «%1» с его погашениями")
                    .arg(db.tbCredit().text(*db.tbCredit().findCode(code), F::Credit::Name)));
    // The credit's rows in CrList are deleted with it in the same operation.
    deleteWithOwned(op, TableId::Credit, code, {{TableId::CrList}});
    op.commit();
    return true;
}

CreditFilter creditFilter(bool allUsers, bool hideRepaid, int user) {
    const TableSchema& s = schemaOf(TableId::Credit);
    std::vector<FilterCondition> conditions;
    if (!allUsers) conditions.push_back(fieldIs(s, F::Credit::UserPoint, user));
    if (hideRepaid) conditions.push_back(fieldIs(s, F::Credit::Disabled, false));
    CreditFilter f;
    // With no conditions the filter is off, though the empty allOf is still built.
    f.on = !conditions.empty();
    f.filter = allOf(std::move(conditions));
    return f;
}

QString creditStatus(const Table& t, Row r, const Formats& formats) {
    using namespace F::Credit;
    // The texts start with a space and depend only on IsCredit and Disabled.
    const bool repaid = t.boolean(r, Disabled);
    if (t.boolean(r, IsCredit)) {
        if (repaid) return QStringLiteral(" Этот кредит уже погашен.");
        return QStringLiteral(" Это кредит. Ежемесячная сумма: %1. Осталось выплачивать: %2 мес.")
            .arg(formats.formatMoney(t.money(r, MonthSum)))
            .arg(t.intOr(r, MonthCount, 0));
    }
    if (repaid) return QStringLiteral(" Этот долг уже погашен.");
    return QStringLiteral(" Это долг (я должен). Сумма долга: %1")
        .arg(formats.formatMoney(t.money(r, DolgSum)));
}

bool creditOverdue(const Table& t, Row r, QDate today) {
    if (t.boolean(r, F::Credit::Disabled)) return false;
    const QDate next = t.date(r, F::Credit::DateStart);
    // A missing next date is never overdue, and the due day itself is not late; only the days
    // after it are.
    return next.isValid() && today > next;
}

CreditLook creditLook(const Table& t, Row r, QDate today) {
    // Repaid comes before overdue, so a repaid record never looks late.
    if (t.boolean(r, F::Credit::Disabled)) return CreditLook::Repaid;
    if (creditOverdue(t, r, today)) return CreditLook::Overdue;
    return CreditLook::Plain;
}

// Maps a column title to the field sorted on; any other title gives an empty string.
QString creditSortField(const QString& title) {
    static const std::pair<const char16_t*, const char*> fields[] = {
        {u"Пользователь", "UserPoint"},
        {u"Наименование", "Name"},
        {u"Дата получ.", "Date"},
        {u"След. платеж", "DateStart"}};
    for (const auto& [t, f] : fields) {
        if (title == QString::fromUtf16(t)) return QString::fromLatin1(f);
    }
    return QString();
}

int firstUserCode(Database& db) {
    Table& users = db.tbUsers();
    const std::vector<Row> rows = users.allRows();
    // The user in the first row allRows returns, or 0 when there are no users.
    return rows.empty() ? 0 : users.intOr(rows.front(), F::Users::Code, 0);
}

void refreshCredits(Database& db) {
    for (TableId id : {TableId::Credit, TableId::CrList}) {
        // The tables are saved in this order; the first failure throws StoreError with its
        // message, so CrList is not saved when Credit fails.
        const Status st = db.saveTable(id);
        if (!st) throw StoreError(st.message());
    }
}

}  // namespace velmara
