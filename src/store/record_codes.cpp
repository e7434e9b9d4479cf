#include "store/record_codes.h"

#include "common/dates.h"
#include "store/database.h"

namespace velmara {

int currentUserCode(Database& db) {
    Table& us = db.tbUs();
    if (us.liveCount() == 0) return 1;
    return us.intOr(us.allRows().front(), F::Us::Code, 1);
}

Row createRecord(Database& db, TableId id, const FieldValues& values) {
    FieldValues all;
    all.reserve(values.size() + 1);
    all.push_back({0, db.nextCode(id)});  // throws when the codes are used up
    for (const auto& v : values) {
        if (v.first != 0) all.push_back(v);
    }
    return db.table(id).insert(all);
}

std::optional<FieldValues> defaultValues(TableId id, Database& db, const NewRecordContext& ctx,
                                         std::optional<int32_t> parent) {
    switch (id) {
        case TableId::Cat:
        case TableId::InData:
        case TableId::InList:
        case TableId::Rash:
        case TableId::Users:
        case TableId::Counts:
            return FieldValues{};
        case TableId::UnCat: {
            if (!parent) return std::nullopt;
            Table& cat = db.tbCat();
            auto r = cat.findCode(*parent);
            if (!r) return std::nullopt;
            return FieldValues{{F::UnCat::Cat, *parent},
                               {F::UnCat::Color, cat.value(*r, F::Cat::Color)}};
        }
        case TableId::Credit:
            if (!parent) return std::nullopt;
            return FieldValues{{F::Credit::Disabled, false}, {F::Credit::UserPoint, *parent}};
        case TableId::CrList:
            if (!parent || !db.tbCredit().findCode(*parent)) return std::nullopt;
            return FieldValues{{F::CrList::CreditPoint, *parent}};
        case TableId::IC:
            if (!parent) return std::nullopt;
            return FieldValues{{F::IC::Date, ctx.today},
                               {F::IC::Date2, AddMonth(ctx.today)},
                               {F::IC::UserPoint, *parent}};
        case TableId::Show:
            return FieldValues{{F::Show::Active, true},
                               {F::Show::Seen, false},
                               {F::Show::LastMonth, -1},
                               {F::Show::DayOfMonth, 1}};
        case TableId::RashPlan:
        case TableId::DohodPlan:
            if (!parent || !db.tbUsers().findCode(*parent)) return std::nullopt;
            return FieldValues{
                {F::Plan::SummPlan, Money::fromUnits(id == TableId::RashPlan ? 1000 : 2000)},
                {F::Plan::Year, ctx.planYear},
                {F::Plan::Month, ctx.planMonth}};
        case TableId::S:
            return FieldValues{{F::S::Viewed, false}};
        case TableId::Sets:
        case TableId::Us:
        case TableId::Mail:
            return std::nullopt;  // no code of their own
    }
    return std::nullopt;
}

}  // namespace velmara
