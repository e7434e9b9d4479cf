// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/schema.h"

#include <array>
#include <cassert>

namespace velmara {

namespace {

using FT = FieldType;

// Memo fields get TextKind::Lines. Every other field keeps FieldDef's default text kind unless a
// helper below changes it.
FieldDef f(const char* name, FT type, int width = 0) {
    FieldDef d{QString::fromLatin1(name), type, width};
    if (type == FT::Memo) d.text = TextKind::Lines;
    return d;
}

// An integer field whose values must lie in min..max, both ends included.
FieldDef ranged(const char* name, int32_t min, int32_t max) {
    FieldDef d = f(name, FT::Integer);
    d.min = min;
    d.max = max;
    return d;
}

// Codes count up from 1.
FieldDef key() {
    // A Code ranges from 1 to INT32_MAX, so 0 is never a valid Code.
    return ranged("Code", 1, std::numeric_limits<int32_t>::max());
}
// The Code of another table's record; 0 where the program clears one.
FieldDef ref(const char* name) {
    // A reference may also be 0, which marks the reference as cleared.
    return ranged(name, 0, std::numeric_limits<int32_t>::max());
}
// 0x00BBGGRR.
FieldDef color() {
    // The range 0..0xFFFFFF holds three bytes, the same layout parseCell builds from "#RRGGBB".
    return ranged("Color", 0, 0xFFFFFF);
}
FieldDef month() {
    return ranged("Month", 1, 12);
}
FieldDef year() {
    // Years range over 1..9999.
    return ranged("Year", 1, 9999);
}
// A text field whose kind is TextKind::Any, for texts that may hold any character.
FieldDef anyText(const char* name, int width) {
    FieldDef d = f(name, FT::Text, width);
    d.text = TextKind::Any;
    return d;
}

// A memo set to TextKind::Any, replacing the Lines kind that f() gives memos.
FieldDef anyMemo(const char* name) {
    FieldDef d = f(name, FT::Memo);
    d.text = TextKind::Any;
    return d;
}

// The schemas are given by position: id, table name, file name, fields, lookups, then two flags
// and, for some, the date fields and one more flag. The vector's order must follow TableId, which
// the assert at the end checks.
std::vector<TableSchema> buildSchemas() {
    std::vector<TableSchema> s;
    // In the tables with a key, the key is field 0, so the Code is field 0 as createRecord
    // assumes.
    s.push_back({TableId::Cat,
                 QStringLiteral("tbCat"),
                 QStringLiteral("cat.adb"),
                 {key(), f("Name", FT::Text, 250), color()},
                 {},
                 true,
                 true});
    // Each lookup names a field of this table and a field of another table reached through it.
    // Here tbUnCat's Cat refers to tbCat, as listed in references().
    s.push_back({TableId::UnCat,
                 QStringLiteral("tbUnCat"),
                 QStringLiteral("uncat.adb"),
                 {key(), ref("Cat"), f("Name", FT::Text, 250), color()},
                 {},
                 true,
                 true});
    s.push_back({TableId::InData,
                 QStringLiteral("tbInData"),
                 QStringLiteral("indata.adb"),
                 {key(), f("Name", FT::Text, 250), color()},
                 {},
                 true,
                 true});
    // PWD accepts any text, unlike Name.
    s.push_back({TableId::Users,
                 QStringLiteral("tbUsers"),
                 QStringLiteral("users.adb"),
                 {key(), f("Name", FT::Text, 200), anyText("PWD", 100), f("IsAdmin", FT::Boolean)},
                 {},
                 true,
                 true});
    // A user's accounts refer to tbUsers through User.
    s.push_back({TableId::Counts,
                 QStringLiteral("tbCounts"),
                 QStringLiteral("counts.adb"),
                 {key(), ref("User"), f("Name", FT::Text, 200), f("Long", FT::Text, 10),
                  f("Kurs", FT::Money), f("Main", FT::Boolean), f("Sum", FT::Money)},
                 {},
                 true,
                 true});
    // The last list gives the date and the month and year fields that go with it in tbInList.
    s.push_back(
        {TableId::InList,
         QStringLiteral("tbInList"),
         QStringLiteral("inlist.adb"),
         {key(), ref("DohodPont"), f("Info", FT::Text, kInfoWidth), f("Date", FT::Date), month(),
          year(), ref("UserPoint"), ref("CountPoint"), f("Summ", FT::Money)},
         {{QStringLiteral("_dohod"), F::InList::DohodPont, TableId::InData, F::InData::Name},
          {QStringLiteral("_color"), F::InList::DohodPont, TableId::InData, F::InData::Color},
          {QStringLiteral("_count"), F::InList::CountPoint, TableId::Counts, F::Counts::Name},
          {QStringLiteral("_user"), F::InList::UserPoint, TableId::Users, F::Users::Name},
          {QStringLiteral("_ed"), F::InList::CountPoint, TableId::Counts, F::Counts::Long}},
         true,
         false,
         {F::InList::Date, F::InList::Month, F::InList::Year}});
    // tbRash's file is "outlist.adb", not a name taken from the table's.
    s.push_back({TableId::Rash,
                 QStringLiteral("tbRash"),
                 QStringLiteral("outlist.adb"),
                 {key(), ref("CatPont"), ref("UnCatPoint"), f("Info", FT::Text, kInfoWidth),
                  f("Date", FT::Date), month(), year(), ref("UserPoint"), ref("CountPoint"),
                  f("Summ", FT::Money)},
                 {{QStringLiteral("_color"), F::Rash::CatPont, TableId::Cat, F::Cat::Color},
                  {QStringLiteral("_user"), F::Rash::UserPoint, TableId::Users, F::Users::Name},
                  {QStringLiteral("_count"), F::Rash::CountPoint, TableId::Counts, F::Counts::Name},
                  {QStringLiteral("_cat"), F::Rash::CatPont, TableId::Cat, F::Cat::Name},
                  {QStringLiteral("_uncat"), F::Rash::UnCatPoint, TableId::UnCat, F::UnCat::Name},
                  {QStringLiteral("_ed"), F::Rash::CountPoint, TableId::Counts, F::Counts::Long}},
                 true,
                 false,
                 {F::Rash::Date, F::Rash::Month, F::Rash::Year}});
    // The lookup "_User" is written with a capital, which lookupIndex matches case-insensitively
    // like any other.
    s.push_back({TableId::Credit,
                 QStringLiteral("tbCredit"),
                 QStringLiteral("credit.adb"),
                 {key(), f("Name", FT::Text, kTitleWidth), ref("UserPoint"),
                  f("SumStart", FT::Money), f("DateStart", FT::Date), f("MonthCount", FT::Integer),
                  f("MonthSum", FT::Money), f("Disabled", FT::Boolean), f("MonthOut", FT::Integer),
                  f("IsCredit", FT::Boolean), f("DolgSum", FT::Money), f("DateDolg", FT::Date),
                  f("Date", FT::Date), ref("C"), ref("U")},
                 {{QStringLiteral("_User"), F::Credit::UserPoint, TableId::Users, F::Users::Name}},
                 true,
                 true});
    // Each payment of tbCrList refers to its credit through CreditPoint.
    s.push_back({TableId::CrList,
                 QStringLiteral("tbCrList"),
                 QStringLiteral("crlist.adb"),
                 {key(), ref("CreditPoint"), f("Data", FT::Date), f("Sum", FT::Money)},
                 {},
                 true,
                 false});
    // tbIC lives in "dolg.adb".
    s.push_back({TableId::IC,
                 QStringLiteral("tbIC"),
                 QStringLiteral("dolg.adb"),
                 {key(), ref("UserPoint"), f("Name", FT::Text, kTitleWidth), f("Date", FT::Date),
                  f("Date2", FT::Date), f("Info", FT::Text, kInfoWidth), f("Sum", FT::Money)},
                 {{QStringLiteral("_user"), F::IC::UserPoint, TableId::Users, F::Users::Name}},
                 true,
                 false});
    // The reminders of tbShow carry no lookups.
    s.push_back({TableId::Show,
                 QStringLiteral("tbShow"),
                 QStringLiteral("show.adb"),
                 {key(), f("Message", FT::Text, kInfoWidth), f("DayOfMonth", FT::Integer),
                  f("Active", FT::Boolean), f("Seen", FT::Boolean), f("LastMonth", FT::Integer)},
                 {},
                 true,
                 false});
    // tbSets has no Code field, and both its flags are false.
    s.push_back(
        {TableId::Sets,
         QStringLiteral("tbSets"),
         QStringLiteral("sets.adb"),
         {f("Name", FT::Text, 100), f("IntegerValue", FT::Integer), f("RealValue", FT::Float),
          anyText("StringValue", 2000), f("BooleanValue", FT::Boolean)},
         {},
         false,
         false});
    // The two plan tables share one layout and differ only in id, names and which table their
    // category lookup reads. The field index 1 is Name in both tbCat and tbInData, since each has
    // the key at 0.
    for (auto [id, name, file, lookupTarget] :
         {std::tuple{TableId::RashPlan, "tbRashPlan", "planrash.adb", TableId::Cat},
          std::tuple{TableId::DohodPlan, "tbDohodPlan", "plandohod.adb", TableId::InData}}) {
        s.push_back({id,
                     QString::fromLatin1(name),
                     QString::fromLatin1(file),
                     {key(), ref("CatPont"), f("Info", FT::Text, kInfoWidth), month(), year(),
                      f("SummPlan", FT::Money), f("SummFact", FT::Money), f("Itog", FT::Money)},
                     {{QStringLiteral("_cat"), F::Plan::CatPont, lookupTarget, 1 /* Name */}},
                     true,
                     false});
    }
    // Statements received by mail (network/mail_waiting.h): each with the
    // id of its message and its place in it, waiting for its entry dialog
    // or already booked or cancelled. Their texts are as the mail gave them.
    s.push_back({TableId::MailIn,
                 QStringLiteral("tbMailIn"),
                 QStringLiteral("mailin.adb"),
                 {key(), anyText("MsgId", kInfoWidth), f("Part", FT::Integer), f("Date", FT::Date),
                  f("Kind", FT::Integer), anyText("Cat", kInfoWidth), anyText("UnCat", kInfoWidth),
                  anyText("Summ", kInfoWidth), f("State", FT::Integer)},
                 {},
                 true,
                 true,
                 {},
                 true});
    // The bank statement import (ledger/statement_*.h): the rules that
    // propose a category for an operation by its description, the ids of
    // the operations of OFX statements already booked, and the column
    // layouts of the CSV files of each bank, remembered by the file's shape.
    // Their texts come from the banks' files.
    s.push_back(
        {TableId::ImpRule,
         QStringLiteral("tbImpRule"),
         QStringLiteral("imprules.adb"),
         {key(), anyText("Pattern", kTitleWidth), f("Match", FT::Integer), f("Kind", FT::Integer),
          f("CatPont", FT::Integer), f("UnCatPoint", FT::Integer), f("DohodPont", FT::Integer)},
         {},
         true,
         true,
         {},
         true});
    // In tbImpFitId, CountPoint is a plain integer, not ref(), so it has no range.
    s.push_back({TableId::ImpFitId,
                 QStringLiteral("tbImpFitId"),
                 QStringLiteral("impfitid.adb"),
                 {key(), f("CountPoint", FT::Integer), anyText("FitId", 255),
                  f("Kind", FT::Integer), f("RecCode", FT::Integer), f("Date", FT::Date)},
                 {},
                 true,
                 false,
                 {},
                 true});
    // Each CSV layout is kept against the file's shape, both as text of any characters.
    s.push_back({TableId::ImpCsv,
                 QStringLiteral("tbImpCsv"),
                 QStringLiteral("impcsv.adb"),
                 {key(), anyText("Shape", kInfoWidth), anyText("Layout", kInfoWidth)},
                 {},
                 true,
                 true,
                 {},
                 true});
    // The lines of committed transfers that are still to be appended to the
    // transfer log "countout.txt" (accounts/transfer.h), with the log's
    // length when each was committed; they go with the transfer's commit.
    s.push_back({TableId::CountOutDue,
                 QStringLiteral("tbCountOutDue"),
                 QStringLiteral("countoutdue.adb"),
                 {key(), f("LogSize", FT::Float), f("Lines", FT::Memo)},
                 {},
                 true,
                 false,
                 {},
                 true});
    // The history of operations (store/history.h): what each one did, for
    // undo and redo across runs. Its texts hold images of any record, so
    // they may hold any character.
    s.push_back({TableId::History,
                 QStringLiteral("tbHistory"),
                 QStringLiteral("history.adb"),
                 {key(), anyText("Stamp", 19), anyText("What", kInfoWidth), f("Sum", FT::Money),
                  f("Undone", FT::Boolean), anyMemo("Images")},
                 {},
                 true,
                 true,
                 {},
                 true});
    // tbS lives in "sovet.adb".
    s.push_back(
        {TableId::S,
         QStringLiteral("tbS"),
         QStringLiteral("sovet.adb"),
         {key(), f("Caption", FT::Text, 200), f("Memo", FT::Memo), f("Viewed", FT::Boolean)},
         {},
         true,
         false});
    // tbUs has an empty file name, and its Code is a plain integer, not key(), so 0 or negative
    // values pass the schema. currentUserCode reads it.
    s.push_back({TableId::Us,
                 QStringLiteral("tbUs"),
                 QString(),
                 {f("Code", FT::Integer), f("Name", FT::Text, 255)},
                 {},
                 true,
                 false});
    // tbMail has neither a file name nor a Code, and both its flags are false.
    s.push_back({TableId::Mail,
                 QStringLiteral("tbMail"),
                 QString(),
                 {f("Date", FT::Date), f("Body", FT::Memo)},
                 {},
                 false,
                 false});
    for (size_t i = 0; i < s.size(); ++i)
        assert(static_cast<size_t>(s[i].id) == i);
    return s;
}

const std::vector<TableSchema>& all() {
    // The schemas are built once, on first use. The C++ rules for local statics make that first
    // build happen once even if two threads ask.
    static const std::vector<TableSchema> schemas = buildSchemas();
    return schemas;
}

}  // namespace

int TableSchema::fieldIndex(QStringView fieldName) const {
    // A linear, case-insensitive search: "name" finds "Name". It returns -1 when no field matches.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Lookup names match case-insensitively too: "_user" finds "_User". It returns -1 when none
// matches.
int TableSchema::lookupIndex(QStringView lookupName) const {
    for (size_t i = 0; i < lookups.size(); ++i) {
        if (lookups[i].name.compare(lookupName, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::vector<Reference>& references() {
    // Each entry gives a table, one of its fields, and the table whose Codes that field holds.
    // Fields of tbMailIn and tbImpRule that hold codes are plain integers and are not listed.
    static const std::vector<Reference> all = {
        {TableId::UnCat, F::UnCat::Cat, TableId::Cat},
        {TableId::Counts, F::Counts::User, TableId::Users},
        {TableId::InList, F::InList::DohodPont, TableId::InData},
        {TableId::InList, F::InList::UserPoint, TableId::Users},
        {TableId::InList, F::InList::CountPoint, TableId::Counts},
        {TableId::Rash, F::Rash::CatPont, TableId::Cat},
        {TableId::Rash, F::Rash::UnCatPoint, TableId::UnCat},
        {TableId::Rash, F::Rash::UserPoint, TableId::Users},
        {TableId::Rash, F::Rash::CountPoint, TableId::Counts},
        {TableId::Credit, F::Credit::UserPoint, TableId::Users},
        {TableId::CrList, F::CrList::CreditPoint, TableId::Credit},
        {TableId::IC, F::IC::UserPoint, TableId::Users},
        {TableId::RashPlan, F::Plan::CatPont, TableId::Cat},
        {TableId::DohodPlan, F::Plan::CatPont, TableId::InData},
    };
    return all;
}

bool referenceKeptWhole(const Reference& ref) {
    // Returns false for tbRash's CatPont and UnCatPoint and for every reference from tbCredit,
    // tbIC and the two plan tables. It returns true for all the others.
    switch (ref.table) {
        case TableId::Rash:
            // Imported categories give the expenses' codes new owners or none.
            return ref.field != F::Rash::CatPont && ref.field != F::Rash::UnCatPoint;
        // tbCredit and tbIC fall through to the plan tables' case and share its false.
        case TableId::Credit:
        case TableId::IC:
            // A user's credits, debts and loans stay when the user goes.
        case TableId::RashPlan:
        case TableId::DohodPlan:
            // Plan rows stay when their category or source goes.
            return false;
        default:
            return true;
    }
}

const TableSchema& schemaOf(TableId id) {
    // Indexes by the enum's value, which relies on the order checked in buildSchemas. An id
    // outside the enum is not checked.
    return all()[static_cast<size_t>(id)];
}

const TableSchema* schemaByName(QStringView name) {
    // Case-insensitive like fieldIndex. It returns nullptr when no table has the name.
    for (const TableSchema& s : all()) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

}  // namespace velmara
