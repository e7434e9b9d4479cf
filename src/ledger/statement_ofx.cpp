// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_ofx.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <libofx/libofx.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/text_codec.h"
#include "ledger/statement_values.h"

namespace velmara {

namespace {

// The header area: what comes before the first element.
QByteArray headerOf(const QByteArray& bytes) {
    // Both spellings are searched and the earlier one ends the header. Example: "<OFX" at byte 300
    // and no "<ofx" gives the first 300 bytes. When neither is found, the first 4096 bytes are
    // used, and the result is never longer than that.
    const qsizetype at = bytes.indexOf("<OFX");
    const qsizetype lower = bytes.indexOf("<ofx");
    qsizetype end = at;
    if (end < 0 || (lower >= 0 && lower < end)) end = lower;
    return bytes.left(end < 0 ? 4096 : std::min<qsizetype>(end, 4096));
}

// The text of the file in the character set its header declares.
QString decodeOfx(const QByteArray& bytes) {
    // Latin-1 maps each byte to one character, so any charset is readable here. The header is
    // upper-cased, which lets the patterns below be written in capitals only.
    const QString header = QString::fromLatin1(headerOf(bytes)).toUpper();
    static const QRegularExpression sgmlCharset(
        QStringLiteral("(?:^|\\n)\\s*CHARSET:\\s*([^\\r\\n]*)"));
    static const QRegularExpression sgmlEncoding(
        QStringLiteral("(?:^|\\n)\\s*ENCODING:\\s*([^\\r\\n]*)"));
    static const QRegularExpression xmlEncoding(
        QStringLiteral("<\\?XML[^>]*ENCODING\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QString charset = sgmlCharset.match(header).captured(1).trimmed();
    const QString encoding = sgmlEncoding.match(header).captured(1).trimmed();
    const QString xml = xmlEncoding.match(header).captured(1).trimmed();
    QByteArrayView view(bytes);
    // A UTF-8 byte-order mark is dropped, so it cannot reach the decoded text or upset the UTF-8
    // check.
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    const QByteArray body = view.toByteArray();
    // A "1251" in CHARSET or in the XML declaration wins over everything else. UTF-8 is used only
    // when it is declared and the bytes really are valid UTF-8; anything else falls back to the
    // general text decoding.
    const bool cp1251 =
        charset.contains(QStringLiteral("1251")) || xml.contains(QStringLiteral("1251"));
    if (cp1251) return decodeCp1251(body);
    if ((encoding == QStringLiteral("UTF-8") || encoding == QStringLiteral("UNICODE") ||
         xml == QStringLiteral("UTF-8")) &&
        isValidUtf8(body)) {
        return QString::fromUtf8(body);
    }
    return decodeText(body);
}

// The same text declaring UTF-8, as libofx is given it.
QString declaringUtf8(QString text) {
    // Only the part before the first <OFX is rewritten, so element text that happens to contain
    // "CHARSET:" is left alone. With no <OFX, the head is empty and nothing changes.
    const qsizetype start = text.indexOf(QStringLiteral("<OFX"), 0, Qt::CaseInsensitive);
    QString head = text.left(start < 0 ? 0 : start);
    QString rest = text.mid(head.size());
    static const QRegularExpression charset(QStringLiteral("(^|\\n)(\\s*)CHARSET:[^\\r\\n]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression encoding(QStringLiteral("(^|\\n)(\\s*)ENCODING:[^\\r\\n]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xml(
        QStringLiteral("(<\\?xml[^>]*encoding\\s*=\\s*)([\"'])[^\"']*([\"'])"),
        QRegularExpression::CaseInsensitiveOption);
    // The declarations are made to match the already-decoded UTF-8 text, so libofx does not
    // convert it a second time.
    head.replace(charset, QStringLiteral("\\1\\2CHARSET:NONE"));
    head.replace(encoding, QStringLiteral("\\1\\2ENCODING:UTF-8"));
    head.replace(xml, QStringLiteral("\\1\\2UTF-8\\3"));
    return head + rest;
}

// An operation as the file writes it.
struct RawTransaction {
    // The 1-based line of the file on which this operation's <STMTTRN> stands.
    int line = 0;
    QString posted;
    QString amount;
    // Tell a tag that is missing from a tag with an empty value; both become errors, with
    // different reasons.
    bool hasPosted = false;
    bool hasAmount = false;
};

// The value after `tag` inside [from, to): up to the next element or line end.
std::optional<QString> elementValue(const QString& text, qsizetype from, qsizetype to,
                                    QLatin1StringView tag) {
    // A match at or beyond `to` belongs to a later operation, so it counts as absent. Example:
    // "<TRNAMT>-12.50</TRNAMT>" gives "-12.50", because the value stops at the next '<'; in SGML
    // without closing tags it stops at the line end.
    const qsizetype at = text.indexOf(tag, from, Qt::CaseInsensitive);
    if (at < 0 || at >= to) return std::nullopt;
    qsizetype i = at + tag.size();
    qsizetype end = i;
    while (end < to && text[end] != QLatin1Char('<') && text[end] != QLatin1Char('\n') &&
           text[end] != QLatin1Char('\r'))
        ++end;
    return text.mid(i, end - i).trimmed();
}

std::vector<RawTransaction> scanTransactions(const QString& text) {
    std::vector<RawTransaction> out;
    const QLatin1StringView open("<STMTTRN>");
    qsizetype at = text.indexOf(open, 0, Qt::CaseInsensitive);
    qsizetype counted = 0;
    int line = 1;
    while (at >= 0) {
        // Newlines are counted only between the previous opening and this one, so the whole scan
        // stays linear in the text length.
        line +=
            static_cast<int>(QStringView(text).mid(counted, at - counted).count(QLatin1Char('\n')));
        counted = at;
        const qsizetype next = text.indexOf(open, at + open.size(), Qt::CaseInsensitive);
        qsizetype end = text.indexOf(QLatin1StringView("</STMTTRN>"), at, Qt::CaseInsensitive);
        // An operation ends at its own closing tag. When that tag is missing, or comes after the
        // next opening (SGML without closing tags), it ends at the next <STMTTRN> or at the end of
        // the text.
        if (end < 0 || (next >= 0 && end > next)) end = next < 0 ? text.size() : next;
        RawTransaction t;
        t.line = line;
        if (auto v = elementValue(text, at, end, QLatin1StringView("<DTPOSTED>"))) {
            t.posted = *v;
            t.hasPosted = true;
        }
        if (auto v = elementValue(text, at, end, QLatin1StringView("<TRNAMT>"))) {
            t.amount = *v;
            t.hasAmount = true;
        }
        out.push_back(std::move(t));
        at = next;
    }
    return out;
}

// What libofx tells of one operation.
struct LibTransaction {
    QString fitId;
    QString name;
    QString memo;
    // The sum as libofx read it, to the ten-thousandth; none when it read
    // none or one beyond the range of money.
    std::optional<Money> amount;
};

// Whether libofx read the same sum as our reading of the text: within a
// hundredth, and within what its double keeps of a very large sum.
bool sameSum(Money libofx, Money ours) {
    // Raw units are ten-thousandths, so 100 is one hundredth. Example: ours 12.50 (125000) and
    // libofx 12.4999 (124999) differ by 1, so they count as the same. The allowance grows by one
    // unit per 10^9 units of the sum.
    const int64_t difference = std::llabs(libofx.raw() - ours.raw());
    return difference <= 100 + std::llabs(ours.raw()) / 1'000'000'000;
}

// libofx calls this once for each operation, in file order. readOfx pairs the results with the
// scanned operations by index. Returning 0 lets parsing continue.
int onTransaction(const struct OfxTransactionData data, void* user) {
    auto* out = static_cast<std::vector<LibTransaction>*>(user);
    LibTransaction t;
    if (data.fi_id_valid) t.fitId = QString::fromUtf8(data.fi_id).trimmed();
    if (data.name_valid) t.name = QString::fromUtf8(data.name).simplified();
    if (data.memo_valid) t.memo = QString::fromUtf8(data.memo).simplified();
    // libofx gives the sum as a double; it becomes money here, once.
    if (data.amount_valid) t.amount = Money::fromDouble(data.amount);
    out->push_back(std::move(t));
    return 0;
}

// Zeroes libofx's global message switches so that parsing prints nothing to the console.
void quietLibofx() {
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = 0;
    ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = 0;
    ofx_ERROR_msg = ofx_show_position = 0;
}

QDate postedDate(const QString& raw) {
    // YYYYMMDD, then maybe HHMMSS[.XXX] and a zone "[+3:MSK]". The day is
    // the one the bank wrote, whatever the zone.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{8})(\\d{4}(\\d{2}(\\.\\d{1,3})?)?)?\\s*(\\[[^\\]]*\\])?$"));
    // The time and the zone are matched only to accept the form; only the eight date digits are
    // used. Any other text, such as a six-digit date or trailing words, gives an invalid date.
    const QRegularExpressionMatch m = form.match(raw);
    if (!m.hasMatch()) return QDate();
    return parseBankDate(m.captured(1), DateOrder::YearMonthDay);
}

}  // namespace

bool looksLikeOfx(const QByteArray& bytes) {
    // Only the first 4096 bytes are inspected, with surrounding whitespace and a byte-order mark
    // removed. SGML is recognised by its OFXHEADER line; XML needs its declaration plus either the
    // OFX processing instruction or the root element.
    QByteArray head = bytes.left(4096).trimmed();
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3).trimmed();
    const QByteArray upper = head.toUpper();
    if (upper.startsWith("OFXHEADER:")) return true;
    return upper.startsWith("<?XML") && (upper.contains("<?OFX") || upper.contains("<OFX>"));
}

Status readOfx(const QByteArray& bytes, Statement* out) {
    *out = Statement();
    out->format = StatementFormat::Ofx;
    const QString text = declaringUtf8(decodeOfx(bytes));
    // Investment statements are refused before libofx runs, since their operations are not bank
    // operations.
    if (text.contains(QLatin1StringView("<INVSTMTRS>"), Qt::CaseInsensitive)) {
        return Status::error(QStringLiteral(
            "это выписка инвестиционного счета, а импорт читает выписки банковских счетов и "
            "карт"));
    }
    if (!text.trimmed().endsWith(QLatin1StringView("</OFX>"), Qt::CaseInsensitive)) {
        return Status::error(
            QStringLiteral("файл OFX обрезан или поврежден: он не кончается тегом </OFX>"));
    }
    const std::vector<RawTransaction> raw = scanTransactions(text);

    // libofx reads by file name, so the rewritten UTF-8 text goes to a temporary file.
    // QTemporaryFile deletes it when it goes out of scope.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/velmara-ofx-XXXXXX.ofx"));
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        return Status::error(QStringLiteral("не удалось записать временный файл для разбора: %1")
                                 .arg(file.errorString()));
    }
    file.close();
    std::vector<LibTransaction> parsed;
    quietLibofx();
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(ctx, onTransaction, &parsed);
    const int ret = libofx_proc_file(ctx, QFile::encodeName(file.fileName()).constData(), OFX);
    libofx_free_context(ctx);

    // Scanned and parsed operations are paired by index, so the counts must match. A nonzero
    // return code alone only adds a warning.
    if (parsed.size() != raw.size()) {
        return Status::error(QStringLiteral("структура файла OFX не распознана: операций <STMTTRN> "
                                            "в файле %1, а прочитано %2")
                                 .arg(raw.size())
                                 .arg(parsed.size()));
    }
    if (ret != 0) {
        out->warnings << QStringLiteral(
            "Файл OFX отступает от стандарта (libofx сообщил об ошибках разбора); проверьте "
            "операции перед записью.");
    }
    // The cap on operations is checked only after both readings have succeeded.
    if (raw.size() > static_cast<size_t>(kStatementMaxLines)) {
        return Status::error(
            QStringLiteral("в выписке больше %1 операций").arg(kStatementMaxLines));
    }
    // Accepts forms like "12", "-12.5", "12," and ".5". It rejects thousands separators, spaces,
    // exponents and currency signs.
    static const QRegularExpression amountForm(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    for (size_t i = 0; i < raw.size(); ++i) {
        const RawTransaction& r = raw[i];
        const LibTransaction& t = parsed[i];
        StatementLine s;
        s.line = r.line;
        s.fitId = t.fitId;
        s.description = t.name;
        // The memo is appended only when it adds something beyond the name.
        if (!t.memo.isEmpty() && t.memo != t.name) {
            s.description = (s.description + QLatin1Char(' ') + t.memo).trimmed();
        }
        // The checks run in order and the first failure becomes the line's error. The date is
        // assigned in the condition, so later branches already have it.
        if (!r.hasPosted || r.posted.isEmpty()) {
            s.error = QStringLiteral("нет даты (DTPOSTED)");
        } else if (s.date = postedDate(r.posted); !s.date.isValid()) {
            s.error = QStringLiteral("\"%1\" не является датой (DTPOSTED)").arg(r.posted);
        } else if (!r.hasAmount || r.amount.isEmpty()) {
            s.error = QStringLiteral("нет суммы (TRNAMT)");
        } else if (!amountForm.match(r.amount).hasMatch()) {
            s.error = QStringLiteral("\"%1\" не является числом (TRNAMT)").arg(r.amount);
        } else {
            // The decimal mark is chosen per value: a comma if the text has one, otherwise a
            // point.
            const QChar mark =
                r.amount.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
            const ParsedSum sum = parseTypedSum(r.amount, mark);
            if (!sum) {
                s.error = sum.error;
            } else if (sum.money->isZero()) {
                s.error = QStringLiteral("сумма равна нулю");
            } else if (!t.amount || !sameSum(*t.amount, *sum.money)) {
                s.error = QStringLiteral("сумма \"%1\" прочитана неоднозначно").arg(r.amount);
            } else {
                s.sum = *sum.money;
            }
        }
        // Lines with errors are kept too, so the preview can show them with the file line they
        // came from.
        out->lines.push_back(std::move(s));
    }
    return Status::ok();
}

}  // namespace velmara
