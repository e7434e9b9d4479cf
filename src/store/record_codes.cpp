#include "store/record_codes.h"

#include "common/dates.h"
#include "store/database.h"

namespace velmara {

int currentUserCode(Database& db) {
    Table& us = db.tbUs();
    if (us.liveCount() == 0) return 1;
    return us.intOr(us.allRows().front(), F::Us::Code, 1);
}

namespace {
enum class After { Off, On, AsBefore };
}

std::optional<Row> createRecord(Database& db, TableId id, const NewRecordContext& ctx,
                                const FieldValues& extra) {
    Table& t = db.table(id);
    FieldValues values;
    After after = After::Off;
    auto currentCode = [&](TableId of) -> std::optional<int32_t> {
        Table& o = db.table(of);
        auto r = o.currentRow();
        if (!r) return std::nullopt;
        return o.intValue(*r, 0);
    };
    switch (id) {
        case TableId::Cat:
        case TableId::InData:
            break;
        case TableId::UnCat: {
            Table& cat = db.tbCat();
            auto r = cat.currentRow();
            if (!r) return std::nullopt;
            values = {{F::UnCat::Cat, cat.value(*r, F::Cat::Code)},
                      {F::UnCat::Color, cat.value(*r, F::Cat::Color)}};
            after = After::On;
            break;
        }
        case TableId::Users:
            values = {{F::Users::IsAdmin, false}};
            break;
        case TableId::Counts: {
            auto user = currentCode(TableId::Users);
            if (!user) return std::nullopt;
            values = {{F::Counts::User, *user},
                      {F::Counts::Kurs, Money::fromUnits(1)},
                      {F::Counts::Sum, Money()},
                      {F::Counts::Main, false}};
            after = After::On;
            break;
        }
        case TableId::InList:
        case TableId::Rash:
            after = After::AsBefore;
            break;
        case TableId::Credit:
            values = {{F::Credit::Disabled, false}, {F::Credit::UserPoint, currentUserCode(db)}};
            after = After::AsBefore;
            break;
        case TableId::CrList: {
            auto credit = currentCode(TableId::Credit);
            if (!credit) return std::nullopt;
            values = {{F::CrList::CreditPoint, *credit}};
            after = After::On;
            break;
        }
        case TableId::IC:
            values = {{F::IC::Date, ctx.today},
                      {F::IC::Date2, AddMonth(ctx.today)},
                      {F::IC::UserPoint, currentUserCode(db)}};
            break;
        case TableId::Show:
            values = {{F::Show::Active, true},
                      {F::Show::Seen, false},
                      {F::Show::LastMonth, -1},
                      {F::Show::DayOfMonth, 1}};
            break;
        case TableId::RashPlan:
        case TableId::DohodPlan:
            if (!db.tbUsers().currentRow()) return std::nullopt;
            values = {{F::Plan::SummPlan, Money::fromUnits(id == TableId::RashPlan ? 1000 : 2000)},
                      {F::Plan::Year, ctx.planYear},
                      {F::Plan::Month, ctx.planMonth}};
            after = After::On;
            break;
        case TableId::S:
            values = {{F::S::Viewed, false}};
            break;
        case TableId::Sets:
        case TableId::Us:
        case TableId::Mail:
            return std::nullopt;  // no code of their own
    }
    for (const auto& e : extra)
        values.push_back(e);

    if (id == TableId::Rash || id == TableId::InList) {
        // These lists keep their filter and order anyway; choosing the code
        // needs no reordering, which matters with a million records.
        values.insert(values.begin(), {0, db.nextCode(id)});
        const Row r = t.insert(values);
        t.setCurrentRow(r);
        return r;
    }
    const int32_t code = db.nextCode(id);  // before the filter moves: it may refuse
    const Table::FilterState before = t.filterState();
    t.setFilterOn(false);
    t.setSortName(QStringLiteral("Code"));
    values.insert(values.begin(), {0, code});
    const Row r = t.insert(values);
    switch (after) {
        case After::Off:
            break;
        case After::On:
            t.setFilterOn(true);
            break;
        case After::AsBefore:
            t.restoreFilter(before);
            break;
    }
    t.setCurrentRow(r);
    return r;
}

}  // namespace velmara
