// SPDX-License-Identifier: GPL-3.0-or-later
// The reports that are not sums of expense and income records: the balances
// of the accounts, the open debts, the debtors and the summary of the open
// credits.
#pragma once

namespace velmara {

class ReportSheet;

void accountBalancesReport(ReportSheet& sheet);
void myDebtsReport(ReportSheet& sheet);
void debtorsReport(ReportSheet& sheet);
void creditSummaryReport(ReportSheet& sheet);

}  // namespace velmara
