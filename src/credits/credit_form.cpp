// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/credit_form.h"

#include <limits>

#include "common/money.h"

namespace velmara {

namespace {

// The caption of every refusal message below.
const QString kError = QStringLiteral("Ошибка");

bool emptyOrZero(const QString& text) {
    const QString t = text.trimmed();
    // Compared as text after trimming: "0" counts as missing, but "0.00" or "00" do not.
    return t.isEmpty() || t == QStringLiteral("0");
}

// A sum field: empty counts as 0. Sets `error` when the text is refused.
std::optional<Money> sumOf(const QString& typed, QChar decSep, QString& error) {
    const QString text = typed.trimmed();
    // An empty field is zero money, so the sums of the page not in use may stay blank.
    if (text.isEmpty()) return Money();
    const ParsedSum parsed = parseTypedSum(text, decSep);
    if (!parsed) {
        error = parsed.error;
        return std::nullopt;
    }
    // The parser's own message is passed on unchanged; only a negative result gets the message
    // written here.
    if (*parsed.money < Money()) {
        error = QStringLiteral("Сумма \"%1\" не может быть отрицательной.").arg(text);
        return std::nullopt;
    }
    return parsed.money;
}

}  // namespace

CreditFormCheck checkCreditForm(const CreditFormInput& in, QChar decSep) {
    CreditFormCheck out;
    // A refusal sets only the answer, so the returned check never holds a result.
    auto refuse = [&out](const QString& text) {
        out.answer = {text, kError};
        return out;
    };
    // The required fields are checked before any parsing, in this order, which decides which
    // message is shown first.
    if (in.isCredit) {
        if (emptyOrZero(in.eSum2)) return refuse(QStringLiteral("Сумма кредита не задана!"));
        if (emptyOrZero(in.eMonthCount)) {
            return refuse(QStringLiteral("Количество месяцев выплат не задано!"));
        }
    } else if (emptyOrZero(in.eSumDolg)) {
        return refuse(QStringLiteral("Сумма долга не задана!"));
    }
    if (in.eRecName.trimmed().isEmpty()) {
        return refuse(QStringLiteral("Наименование записи не задано!"));
    }

    QString error;
    // All three sums are parsed whichever page is chosen, so a bad sum on the page not in use
    // still refuses the form.
    const auto sumStart = sumOf(in.eSum1, decSep, error);
    if (!sumStart) return refuse(error);
    const auto monthSum = sumOf(in.eSum2, decSep, error);
    if (!monthSum) return refuse(error);
    const auto dolgSum = sumOf(in.eSumDolg, decSep, error);
    if (!dolgSum) return refuse(error);

    // An empty count becomes 1; "0" gets here only for a debt, since a credit refused it above.
    // "12" gives 12, while "-1" or "1.5" is refused.
    int months = 1;
    if (const QString m = in.eMonthCount.trimmed(); !m.isEmpty()) {
        bool ok = false;
        const qlonglong v = m.toLongLong(&ok);
        if (!ok || v < 0 || v > std::numeric_limits<int32_t>::max()) {
            return refuse(
                QStringLiteral("Количество месяцев выплат \"%1\" не является целым числом от 0 "
                               "до %2.")
                    .arg(m)
                    .arg(std::numeric_limits<int32_t>::max()));
        }
        months = static_cast<int>(v);
    }

    // A debt's dates are those of its own page: the day it was borrowed and
    // the day it is due.
    const QDate taken = in.isCredit ? in.dDate : in.Dd;
    const QDate next = in.isCredit ? in.crDate : in.dDolg;
    // dDolg is checked for a credit too, although a credit takes its dates from the other page.
    for (QDate d : {taken, next, in.dDolg}) {
        if (!d.isValid()) return refuse(QStringLiteral("Указана несуществующая дата."));
    }

    CreditDialogResult r;
    r.DlgUser = in.user;
    CreditValues& v = r.values;
    v.CredIsCredit = in.isCredit;
    v.CredName = in.eRecName;
    // Rounded to two decimals, halves away from zero: 10.005 becomes 10.01.
    const auto cents = [](Money m) { return m.rounded(2, Money::Rounding::HalfAwayFromZero); };
    v.CredSumStart = cents(*sumStart);
    v.CredMonthSum = cents(*monthSum);
    v.CredDolgSum = cents(*dolgSum);
    v.CredMonthCount = months;
    // Months paid out restart at the months count on each confirmation.
    v.CredMonthOut = months;
    v.CredDate = taken;
    v.CredDateStart = next;
    v.CredDateDolg = in.dDolg;
    v.CredDisabled = in.cbDisabled;
    out.result = r;
    return out;
}

RepaymentFormCheck checkRepaymentForm(const QString& sum, QDate date, QChar decSep) {
    RepaymentFormCheck out;
    const QString text = sum.trimmed();
    // Unlike a sum field of the credit dialog, an empty repayment is refused rather than taken as
    // zero.
    if (text.isEmpty()) {
        out.answer = {QStringLiteral("Сумма погашения не задана!"), kError};
        return out;
    }
    QString error;
    const auto m = sumOf(text, decSep, error);
    if (!m) {
        out.answer = {error, kError};
        return out;
    }
    if (!date.isValid()) {
        out.answer = {QStringLiteral("Указана несуществующая дата."), kError};
        return out;
    }
    // The sum is kept as parsed, not rounded to kopecks.
    out.result = RepaymentResult{date, *m};
    return out;
}

}  // namespace velmara
