// SPDX-License-Identifier: GPL-3.0-or-later
// The reports over expense and income records: sums by category, income
// source, subcategory, user or month, for a month, an interval or a year,
// and the month's income minus its expense.
//
// Each is one pass over its records with a running sum per group; a record
// counts in its account's rate (ReportAmount).
#pragma once

#include "reports/report.h"

namespace velmara {

class ReportSheet;

enum class RecordKind { Expenses, Incomes };

// Expenses of a month by category, incomes of a month by income source.
void monthByGroupReport(ReportSheet& sheet, RecordKind kind, ReportMonth month);
// Expenses of the interval by category, incomes by income source.
void intervalByGroupReport(ReportSheet& sheet, RecordKind kind);
// Expenses of the interval by user, over every user.
void spentByUserReport(ReportSheet& sheet);
// Expenses of the interval by subcategory, in blocks per category.
void intervalBySubcategoryReport(ReportSheet& sheet);
// Expenses or incomes of a year by month, as bars.
void yearByMonthReport(ReportSheet& sheet, RecordKind kind, int year);
// The month's incomes, expenses and their difference.
void incomeMinusExpenseReport(ReportSheet& sheet, ReportMonth month);

}  // namespace velmara
