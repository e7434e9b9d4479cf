// SPDX-License-Identifier: GPL-3.0-or-later
// The program's tables: their stored fields in order, their lookup fields and
// their files in the data folder.
//
// Field positions are also given as constants (F::Rash::Summ) so that rules
// address fields without looking names up; schema.cpp checks at start that
// the constants and the definitions agree.
#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

#include "store/value.h"

namespace velmara {

// The tables in the order in which they are loaded at start (the last of
// them the transfer log lines not yet in "countout.txt" and the history of
// operations), then the tips table of the tips dialog and the two tables
// that are never stored.
enum class TableId : int {
    Cat,
    UnCat,
    InData,
    Users,
    Counts,
    InList,
    Rash,
    Credit,
    CrList,
    IC,
    Show,
    Sets,
    RashPlan,
    DohodPlan,
    MailIn,
    ImpRule,
    ImpFitId,
    ImpCsv,
    CountOutDue,
    History,
    S,
    Us,
    Mail,
};
constexpr int kTableCount = 23;
constexpr int kMainTableCount = 20;  // Cat .. History, loaded at start

// What a text field may hold besides valid text: a name or a note is one
// line, a tip's text may have several, a setting's value (a scrambled
// password among them) any character.
enum class TextKind {
    Line,   // no line break, tab or other control character
    Lines,  // line breaks and tabs, but no other control character
    Any,    // any character
};

// The values a field may take are the same when a value is entered and when
// a file is read (store/field_rules.h).
struct FieldDef {
    QString name;
    FieldType type;
    int width = 0;  // maximum characters of a text field; 0 = unbounded
    // The range of an integer field.
    int32_t min = std::numeric_limits<int32_t>::min() + 1;  // the lowest is the empty mark
    int32_t max = std::numeric_limits<int32_t>::max();
    TextKind text = TextKind::Line;
};

// In a record list, the fields that repeat the month and the year of a date:
// they always agree with it.
struct DateParts {
    int date = -1;  // -1: the table has none
    int month = -1;
    int year = -1;
};

// A read-only field that shows, for a record, a field of another table found
// by this record's key field (`keyField` == target's Code).
struct LookupDef {
    QString name;
    int keyField;
    TableId target;
    int targetField;
};

struct TableSchema {
    TableId id;
    QString name;      // "tbRash"
    QString fileName;  // "outlist.adb"; empty for tables that are never stored
    std::vector<FieldDef> fields;
    std::vector<LookupDef> lookups;
    bool hasCode = true;      // has the integer key field "Code" at position 0
    bool indexCodes = false;  // keep a Code -> record index (tables that lookups target)
    DateParts dateParts = {};
    // A table that later versions of the program added: a data folder made
    // before it has no file for it, which then reads as an empty table and
    // is made (empty) once the other tables have loaded.
    bool addedLater = false;

    int fieldIndex(QStringView fieldName) const;  // case-insensitive; -1 when none
    int lookupIndex(QStringView lookupName) const;
    bool stored() const { return !fileName.isEmpty(); }
};

const TableSchema& schemaOf(TableId id);

// A field that holds the Code of a record of another table: that record owns
// this one (an expense belongs to its account, its category, its user).
struct Reference {
    TableId table;  // the table of the referring records
    int field;      // the field holding the owner's Code
    TableId owner;  // the table of the owners
};
// Every reference between the program's tables.
const std::vector<Reference>& references();
// Whether the program keeps the reference whole: every record's field holds
// the Code of an existing owner, or 0 or nothing. True where deleting an
// owner takes its records with it; false where owned records legitimately
// outlive their owner (an expense keeps its category's code when the
// categories are imported anew, a plan row its category's when the category
// is deleted, a credit its user's when the user is deleted).
bool referenceKeptWhole(const Reference& ref);
// The table whose variable name is `name` ("tbRash"); nullptr when none.
const TableSchema* schemaByName(QStringView name);

// Field positions of every table.
namespace F {
namespace Cat {
enum { Code, Name, Color };
}
namespace UnCat {
enum { Code, Cat, Name, Color };
}
namespace InData {
enum { Code, Name, Color };
}
namespace Users {
enum { Code, Name, PWD, IsAdmin };
}
namespace Counts {
enum { Code, User, Name, Long, Kurs, Main, Sum };
}
namespace InList {
enum { Code, DohodPont, Info, Date, Month, Year, UserPoint, CountPoint, Summ };
}
namespace Rash {
enum { Code, CatPont, UnCatPoint, Info, Date, Month, Year, UserPoint, CountPoint, Summ };
}
namespace Credit {
enum {
    Code,
    Name,
    UserPoint,
    SumStart,
    DateStart,
    MonthCount,
    MonthSum,
    Disabled,
    MonthOut,
    IsCredit,
    DolgSum,
    DateDolg,
    Date,
    C,
    U
};
}
namespace CrList {
enum { Code, CreditPoint, Data, Sum };
}
namespace IC {
enum { Code, UserPoint, Name, Date, Date2, Info, Sum };
}
namespace Show {
enum { Code, Message, DayOfMonth, Active, Seen, LastMonth };
}
namespace Sets {
enum { Name, IntegerValue, RealValue, StringValue, BooleanValue };
}
namespace Plan {  // tbRashPlan and tbDohodPlan
enum { Code, CatPont, Info, Month, Year, SummPlan, SummFact, Itog };
}
namespace S {
enum { Code, Caption, Memo, Viewed };
}
namespace CountOutDue {
enum { Code, LogSize, Lines };
}
namespace Us {
enum { Code, Name };
}
namespace Mail {
enum { Date, Body };
}
namespace MailIn {
enum { Code, MsgId, Part, Date, Kind, Cat, UnCat, Summ, State };
}
namespace ImpRule {
enum { Code, Pattern, Match, Kind, CatPont, UnCatPoint, DohodPont };
}
namespace ImpFitId {
enum { Code, CountPoint, FitId, Kind, RecCode, Date };
}
namespace ImpCsv {
enum { Code, Shape, Layout };
}
namespace History {
enum { Code, Stamp, What, Sum, Undone, Images };
}
}  // namespace F

// Lookup positions, in the order of each table's lookup list.
namespace L {
namespace Rash {
enum { _color, _user, _count, _cat, _uncat, _ed };
}
namespace InList {
enum { _dohod, _color, _count, _user, _ed };
}
namespace Credit {
enum { _User };
}
namespace IC {
enum { _user };
}
namespace Plan {
enum { _cat };
}
}  // namespace L

// The field map of the two record tables, tbRash (expenses) and tbInList
// (incomes): which field of each holds what. Every rule that handles both
// kinds of record reads its fields through this map.
struct RecordFields {
    TableId table;   // TableId::Rash or TableId::InList
    TableId groups;  // the table of the groups: tbCat or tbInData
    int code;
    int group;     // CatPont of an expense, DohodPont of an income
    int subgroup;  // UnCatPoint of an expense; -1: an income has none
    int info;
    int date;
    int month;
    int year;
    int user;
    int account;
    int sum;
};
inline constexpr RecordFields kExpenseFields{
    TableId::Rash,       TableId::Cat,       F::Rash::Code,       F::Rash::CatPont,
    F::Rash::UnCatPoint, F::Rash::Info,      F::Rash::Date,       F::Rash::Month,
    F::Rash::Year,       F::Rash::UserPoint, F::Rash::CountPoint, F::Rash::Summ};
inline constexpr RecordFields kIncomeFields{TableId::InList,
                                            TableId::InData,
                                            F::InList::Code,
                                            F::InList::DohodPont,
                                            -1,
                                            F::InList::Info,
                                            F::InList::Date,
                                            F::InList::Month,
                                            F::InList::Year,
                                            F::InList::UserPoint,
                                            F::InList::CountPoint,
                                            F::InList::Summ};

// Text widths that the data model leaves to us: notes and titles get room for
// a long sentence, setting values for a path.
constexpr int kInfoWidth = 1000;
constexpr int kTitleWidth = 250;

}  // namespace velmara
