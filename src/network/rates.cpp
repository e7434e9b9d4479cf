// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/rates.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "store/database.h"
#include "store/schema.h"

namespace velmara {

namespace {

// The feed as QXmlStreamReader should see it. It reads the encoding the
// feed declares (Windows-1251 for the service's own) and a byte-order mark
// of UTF-8 or UTF-16 by itself; what it does not take is blank lines before
// the declaration, so these go, and a feed that declares no encoding and is
// no UTF-8 is the service's Windows-1251.
struct FeedInput {
    // The bytes are given to the reader as they are, so it decodes them by the declared encoding
    // or the byte-order mark.
    QByteArray bytes;
    QString text;  // used instead of `bytes` when not empty
};

// There are two results. Bytes pass through with only leading blanks removed. Text is already
// decoded, and is used only when the bytes had neither a mark nor a declared encoding.
FeedInput feedInput(const QByteArray& body) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    QByteArray b = body;
    // FF FE and FE FF are the little- and big-endian UTF-16 byte-order marks.
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        // UTF-16: blanks after the mark are two bytes each.
        const bool little = b.at(0) == '\xFF';
        qsizetype i = 2;
        // Scans one two-byte unit at a time; a trailing odd byte stops the scan.
        while (i + 1 < b.size()) {
            const char low = little ? b.at(i) : b.at(i + 1);
            const char high = little ? b.at(i + 1) : b.at(i);
            if (high != 0 || !blank(low)) break;
            i += 2;
        }
        // The mark stays in place; only the blank units between it and the declaration are
        // removed.
        b.remove(2, i - 2);
        return {b, {}};
    }
    // A UTF-8 mark is kept as well, with the blanks after it removed. Such a feed is always passed
    // on as bytes.
    const qsizetype mark = b.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype i = mark;
    while (i < b.size() && blank(b.at(i)))
        ++i;
    b.remove(mark, i - mark);
    if (mark == 0) {
        const qsizetype end = b.indexOf("?>");
        // Only a declaration closed by "?>" is examined. A body that does not start with "<?xml"
        // is treated as having no declaration.
        const QByteArray head = b.startsWith("<?xml") && end > 0 ? b.left(end) : QByteArray();
        // The word "encoding" anywhere in the declaration counts as a declared encoding.
        if (!head.contains("encoding")) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8.decode(b);
            // Bytes that are not valid UTF-8 are taken as Windows-1251.
            if (utf8.hasError()) return {{}, decodeCp1251(b)};
            return {{}, text};
        }
    }
    return {b, {}};
}

// Returns the position in kRateCodes, or -1 for any ID not in it. With -1, the parser ignores that
// Valute's values.
int codeIndex(QStringView id) {
    for (size_t i = 0; i < kRateCodes.size(); ++i)
        if (id == QLatin1String(kRateCodes[i])) return static_cast<int>(i);
    return -1;
}

// The value as written: digits with one ',' or '.', nothing else (spaces
// around it are allowed).
std::optional<Money> readValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int marks = 0;
    for (QChar c : t) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            ++marks;
        } else if (!c.isDigit() || c.unicode() > '9') {
            return std::nullopt;
        }
    }
    // A lone mark has no digits and is rejected.
    if (marks > 1 || t == QLatin1String(",") || t == QLatin1String(".")) return std::nullopt;
    return Money::parse(t, QLatin1Char(','));
}

}  // namespace

RatesFeed parseRatesFeed(const QByteArray& body, const std::atomic<bool>* cancel) {
    RatesFeed feed;
    const FeedInput input = feedInput(body);
    QXmlStreamReader xml;
    if (input.text.isEmpty()) {
        xml.addData(input.bytes);
    } else {
        xml.addData(input.text);
    }
    int current = -1;  // the index of the Valute being read, -1 outside ours
    int depth = 0;
    bool sawRoot = false;
    QString broken;
    while (!xml.atEnd()) {
        // The flag is checked before every token. A cancel returns at once with no entries kept.
        if (cancel && cancel->load()) {
            feed = RatesFeed{};
            feed.broken = QStringLiteral("прервано");
            return feed;
        }
        xml.readNext();
        if (xml.isStartElement()) {
            sawRoot = true;
            // The depth counts open elements, so deeply nested input stops with its own cause
            // instead of being read further.
            if (++depth > kMaxFeedDepth) {
                broken = QStringLiteral("слишком глубокая вложенность элементов");
                break;
            }
            if (xml.name() == QLatin1String("Valute")) {
                // A Valute whose ID is missing or unknown sets current to -1, so its Value is
                // skipped.
                current = codeIndex(xml.attributes().value(QLatin1String("ID")));
            } else if (xml.name() == QLatin1String("Value") && current >= 0) {
                // readElementText consumes the end tag, so the end-element branch below never sees
                // it. That is why depth is lowered here by hand.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;  // the reader is past the value's end
                if (xml.hasError()) break;
                RatesFeed::Entry& e = feed.entries[static_cast<size_t>(current)];
                // The first value of an entry counts, as in the service's order.
                if (e.found == RatesFeed::Found::Missing) {
                    if (auto m = readValue(text)) {
                        e.found = RatesFeed::Found::Rate;
                        e.rate = *m;
                    } else {
                        // A Value that fails readValue marks the entry broken, and later values
                        // for the same entry do not repair it.
                        e.found = RatesFeed::Found::Broken;
                    }
                }
            }
        } else if (xml.isEndElement()) {
            --depth;
            // Leaving a Valute resets current, so a Value outside any Valute is not assigned.
            if (xml.name() == QLatin1String("Valute")) current = -1;
        }
    }
    // Any failure to read the whole document discards all entries, so a half-read feed never
    // yields rates.
    if (!broken.isEmpty() || xml.hasError() || !sawRoot) {
        feed = RatesFeed{};
        if (!broken.isEmpty()) {
            feed.broken = broken;
        } else if (!sawRoot) {
            // No start element was seen at all, as with an empty body.
            feed.broken = QStringLiteral("ответ пуст или не является XML");
        } else {
            feed.broken =
                QStringLiteral("строка %1: ответ не является правильным XML").arg(xml.lineNumber());
        }
    }
    return feed;
}

QString rateText(Money rate, QChar decSep) {
    const int64_t raw = rate.raw();
    // The negation cannot overflow: -(raw + 1) fits even for the most negative value, and adding 1
    // afterwards gives its magnitude.
    const uint64_t abs =
        raw < 0 ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
    const uint64_t scale = static_cast<uint64_t>(Money::kScale);
    QString s = raw < 0 ? QStringLiteral("-") : QString();
    s += QString::number(abs / scale);
    s += decSep;
    // The fraction is padded with zeros to at least four digits. If the scale were 10000, raw
    // 1234567 would give "123,4567" and raw 5 would give "0,0005".
    s += QStringLiteral("%1").arg(abs % scale, 4, 10, QLatin1Char('0'));
    return s;
}

QString lastRatesPath(const QString& programPath) {
    // The file name is appended directly, so programPath must already end with a separator.
    return programPath + QStringLiteral("lastval.txt");
}

std::optional<std::array<QString, 3>> readLastRates(const QString& programPath) {
    auto lines = readTextLines(lastRatesPath(programPath));
    // Lines after the third are ignored. Fewer than three lines count as no saved rates.
    if (!lines || lines->size() < 3) return std::nullopt;
    return std::array<QString, 3>{lines->at(0), lines->at(1), lines->at(2)};
}

bool writeLastRates(const QString& programPath, const std::array<QString, 3>& texts) {
    return writeTextLines(lastRatesPath(programPath), {texts[0], texts[1], texts[2]});
}

QString rateChoicePath(const QString& programPath, const QString& accountCode) {
    return programPath + accountCode + QStringLiteral(".txt");
}

std::optional<int> readRateChoice(const QString& programPath, const QString& accountCode) {
    if (accountCode.isEmpty()) return std::nullopt;
    auto lines = readTextLines(rateChoicePath(programPath, accountCode));
    if (!lines || lines->isEmpty()) return std::nullopt;
    const QString first = lines->first().trimmed();
    // Only 1, 2 or 3 counts as a choice. Any other first line gives no choice, and the rate text
    // in the second line is not read here.
    if (first == QLatin1String("1")) return 1;
    if (first == QLatin1String("2")) return 2;
    if (first == QLatin1String("3")) return 3;
    return std::nullopt;
}

bool writeRateChoice(const QString& programPath, const QString& accountCode, int currency,
                     const QString& rateText) {
    // An empty account code leaves no file name, so nothing is written.
    if (accountCode.isEmpty()) return false;
    return writeTextLines(rateChoicePath(programPath, accountCode),
                          {QString::number(currency), rateText});
}

bool applyRate(Database& db, int accountCode, Money rate) {
    // A zero or negative rate is refused before anything is changed.
    if (rate <= Money()) return false;
    Table& counts = db.tbCounts();
    const auto row = counts.findCode(accountCode);
    if (!row) return false;
    // The new Kurs value is set inside one Operation, described with the account's name and the
    // rate, and then committed.
    Database::Operation op(db);
    op.describe(QStringLiteral("курс счета «%1»").arg(counts.text(*row, F::Counts::Name)), rate);
    counts.setValue(op, *row, F::Counts::Kurs, Value(rate));
    op.commit();
    return true;
}

}  // namespace velmara
