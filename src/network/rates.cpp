// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/rates.h"

#include <QXmlStreamReader>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "store/database.h"
#include "store/schema.h"

namespace velmara {

namespace {

// The text of the feed. QXmlStreamReader given a QString reads no encoding
// of its own, so the bytes are decoded here by the declaration.
QString decodedFeed(const QByteArray& body) {
    const qsizetype end = body.indexOf("?>");
    const QByteArray head =
        (body.startsWith("<?xml") && end > 0 ? body.left(end) : QByteArray()).toLower();
    if (head.contains("utf-8")) return QString::fromUtf8(body);
    return decodeCp1251(body);
}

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
    if (marks > 1 || t == QLatin1String(",") || t == QLatin1String(".")) return std::nullopt;
    return Money::parse(t, QLatin1Char(','));
}

}  // namespace

RatesFeed parseRatesFeed(const QByteArray& body) {
    RatesFeed feed;
    QXmlStreamReader xml(decodedFeed(body));
    int current = -1;  // the index of the Valute being read, -1 outside ours
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            sawRoot = true;
            if (xml.name() == QLatin1String("Valute")) {
                current = codeIndex(xml.attributes().value(QLatin1String("ID")));
            } else if (xml.name() == QLatin1String("Value") && current >= 0) {
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (xml.hasError()) break;
                RatesFeed::Entry& e = feed.entries[static_cast<size_t>(current)];
                // The first value of an entry counts, as in the service's order.
                if (e.found == RatesFeed::Found::Missing) {
                    if (auto m = readValue(text)) {
                        e.found = RatesFeed::Found::Rate;
                        e.rate = *m;
                    } else {
                        e.found = RatesFeed::Found::Broken;
                    }
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Valute")) {
            current = -1;
        }
    }
    if (xml.hasError() || !sawRoot) {
        feed = RatesFeed{};
        feed.broken =
            sawRoot ? QStringLiteral("строка %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                    : QStringLiteral("ответ пуст или не является XML");
    }
    return feed;
}

QString rateText(Money rate, QChar decSep) {
    const int64_t raw = rate.raw();
    const uint64_t abs =
        raw < 0 ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
    const uint64_t scale = static_cast<uint64_t>(Money::kScale);
    QString s = raw < 0 ? QStringLiteral("-") : QString();
    s += QString::number(abs / scale);
    s += decSep;
    s += QStringLiteral("%1").arg(abs % scale, 4, 10, QLatin1Char('0'));
    return s;
}

QString lastRatesPath(const QString& programPath) {
    return programPath + QStringLiteral("lastval.txt");
}

std::optional<std::array<QString, 3>> readLastRates(const QString& programPath) {
    auto lines = readTextLines(lastRatesPath(programPath));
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
    if (first == QLatin1String("1")) return 1;
    if (first == QLatin1String("2")) return 2;
    if (first == QLatin1String("3")) return 3;
    return std::nullopt;
}

bool writeRateChoice(const QString& programPath, const QString& accountCode, int currency,
                     const QString& rateText) {
    if (accountCode.isEmpty()) return false;
    return writeTextLines(rateChoicePath(programPath, accountCode),
                          {QString::number(currency), rateText});
}

bool applyRate(Database& db, int accountCode, Money rate) {
    if (rate <= Money()) return false;
    Table& counts = db.tbCounts();
    const auto row = counts.findCode(accountCode);
    if (!row) return false;
    Database::Operation op(db);
    counts.setValue(op, *row, F::Counts::Kurs, Value(rate));
    op.commit();
    return true;
}

}  // namespace velmara
