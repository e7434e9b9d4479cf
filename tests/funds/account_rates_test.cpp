// SPDX-License-Identifier: GPL-3.0-or-later
#include "funds/account_rates.h"

#include <gtest/gtest.h>

#include "store/record_codes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// The two rules side by side, on accounts whose rate is empty, 0 or set:
// a record's sum counts an empty or zero rate as 1; a balance counts only an
// empty rate as 1.
TEST(AccountRates, RecordsAndBalancesCountEmptyAndZeroRatesDifferently) {
    test::TestWorld w;
    Database& db = *w.db;
    struct Case {
        const char* name;
        std::optional<Money> kurs;
        int64_t recordRate;   // ten-thousandths
        Money balanceOf1000;  // the balance 1000 at that rate
    };
    const Case cases[] = {
        {"empty", std::nullopt, kUnitRate, Money::fromUnits(1000)},
        {"zero", Money(), kUnitRate, Money()},
        {"2.5", Money::fromRaw(25000), 25000, Money::fromUnits(2500)},
    };
    std::vector<int32_t> codes;
    {
        Database::Operation op(db);
        for (const Case& c : cases) {
            FieldValues v = {{F::Counts::User, 1}, {F::Counts::Sum, Money::fromUnits(1000)}};
            if (c.kurs) v.push_back({F::Counts::Kurs, *c.kurs});
            const Row r = createRecord(op, TableId::Counts, v);
            codes.push_back(db.tbCounts().intOr(r, F::Counts::Code, 0));
        }
        op.commit();
    }
    const Table& counts = db.tbCounts();
    const AccountRates rates(counts);
    std::vector<Row> rows;
    Money total;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Row r = *counts.findCode(codes[i]);
        rows.push_back(r);
        EXPECT_EQ(countedRate(counts, r), cases[i].recordRate);
        EXPECT_EQ(rates.rateOf(codes[i]), cases[i].recordRate);
        EXPECT_EQ(rates.rateOfRaw(codes[i]), cases[i].recordRate);
        EXPECT_EQ(convertedBalance(counts, r), cases[i].balanceOf1000);
        total += cases[i].balanceOf1000;
    }
    EXPECT_EQ(convertedTotal(counts, rows), total);
    // A record whose account is gone, or that has none, counts at 1.
    EXPECT_EQ(rates.rateOf(codes.back() + 100), kUnitRate);
    EXPECT_EQ(rates.rateOf(std::nullopt), kUnitRate);
    EXPECT_EQ(rates.rateOfRaw(Table::kEmptyInt), kUnitRate);
}

}  // namespace
}  // namespace velmara
