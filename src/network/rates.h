// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange rates of the Bank of Russia for the three currencies the
// program offers, and the small files that remember them.
//
// The daily feed is an XML list (Windows-1251) of <Valute ID="…"> entries,
// each with its <Value> in roubles written with a comma or a point. A rate
// is read digit by digit into Money, so 74,8712 stays exactly 74,8712 and is
// shown with four decimals. A feed that is no XML at all is refused whole;
// a currency missing from it keeps the rate of the last time; a value that
// is no number is named by its code.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <optional>

#include "common/money.h"

namespace velmara {

class Database;

// The Bank of Russia's codes of the US dollar, the euro and the pound
// sterling, in the order of the dialog's fields.
inline constexpr std::array<const char*, 3> kRateCodes = {"R01235", "R01239", "R01035"};

struct RatesFeed {
    enum class Found { Missing, Rate, Broken };
    struct Entry {
        Found found = Found::Missing;
        Money rate;  // when found == Rate
    };
    std::array<Entry, 3> entries;  // in the order of kRateCodes
    // The whole answer could not be read as XML: why, for the person.
    QString broken;
    bool readable() const { return broken.isEmpty(); }
};

// The deepest nesting of elements a feed may have (the service's has three
// levels); a deeper one is refused rather than followed.
inline constexpr int kMaxFeedDepth = 32;

// Reads the feed by the encoding it declares (Windows-1251, UTF-8, UTF-16),
// with a byte-order mark or blank lines before the declaration accepted; a
// feed that declares none and is no UTF-8 is read as Windows-1251, the
// service's own. `cancel`, when set, stops the reading (the feed is then
// unreadable, "прервано").
RatesFeed parseRatesFeed(const QByteArray& body, const std::atomic<bool>* cancel = nullptr);

// A rate with exactly four decimals and `decSep` ("74,8712", "90,5000").
QString rateText(Money rate, QChar decSep);

// "lastval.txt" in the program folder: the three rate texts last shown.
QString lastRatesPath(const QString& programPath);
// The three texts, or nullopt when the file is missing, unreadable or has
// fewer than three lines.
std::optional<std::array<QString, 3>> readLastRates(const QString& programPath);
bool writeLastRates(const QString& programPath, const std::array<QString, 3>& texts);

// The account's choice file: program folder + the account's Code + ".txt",
// the currency chosen ("1" dollar, "2" euro, "3" pound) and the rate text.
QString rateChoicePath(const QString& programPath, const QString& accountCode);
// The currency (1..3) remembered for the account, nullopt when none.
std::optional<int> readRateChoice(const QString& programPath, const QString& accountCode);
bool writeRateChoice(const QString& programPath, const QString& accountCode, int currency,
                     const QString& rateText);

// Sets the account's Kurs to `rate` in one operation. Only a rate above 0 is
// taken (returns false otherwise, and for an unknown account).
bool applyRate(Database& db, int accountCode, Money rate);

}  // namespace velmara
