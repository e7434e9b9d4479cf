// SPDX-License-Identifier: GPL-3.0-or-later
// A run of one report: first what the report needs besides the tables (a
// month, a year, an interval, the user), then the computation, which reads
// the tables only.
//
// The page and velmara-cli take those values from different places (the
// person's answers and fields; the command line), but both go through
// resolveReportInputs, so a report asks the same of both and gets it in
// the same order.
#pragma once

#include <QDate>

#include <optional>

#include "reports/report.h"

namespace velmara {

class UserInteraction;

// The year prompt's texts.
inline constexpr const char16_t* kYearPromptCaption = u"За какой год?";
inline constexpr const char16_t* kYearPromptLabel = u"Год:";

// The interval of an interval report, both days counted.
struct ReportInterval {
    QDate from;
    QDate to;
};

// Whose records a report counts.
struct ReportUser {
    bool allUsers = false;
    int code = 0;
};

// Where a run takes its values. Each is asked only for what the report
// needs; nullopt ends the run (the person cancelled). A source that cannot
// use what it was given says so by throwing its own error.
class ReportInputs {
  public:
    virtual std::optional<ReportMonth> month(const ReportParams& params) = 0;
    virtual std::optional<int> year(const ReportParams& params) = 0;
    virtual std::optional<ReportInterval> interval(const ReportParams& params) = 0;
    // The report needs no period (a source may refuse one it was given).
    virtual void noPeriod() {}
    virtual std::optional<ReportUser> user(const ReportParams& params) = 0;

  protected:
    ~ReportInputs() = default;
};

// Puts into `params` what `report` needs from `inputs`: first its period
// (the month, the year or the interval its input names, or none), then the
// user. nullopt when a value was not given.
std::optional<ReportParams> resolveReportInputs(const ReportInfo& report, ReportInputs& inputs,
                                                ReportParams params);

// The report page's values: the month chooser TfmCurMonth and the year
// prompt "За какой год?" (a year that is not one of the reports' years is
// refused with a message and asked again); the interval and the user as
// the page's fields put them into the params.
class PersonReportInputs : public ReportInputs {
  public:
    explicit PersonReportInputs(UserInteraction& ui) : ui_(ui) {}
    std::optional<ReportMonth> month(const ReportParams& params) override;
    std::optional<int> year(const ReportParams& params) override;
    std::optional<ReportInterval> interval(const ReportParams& params) override;
    std::optional<ReportUser> user(const ReportParams& params) override;

  private:
    UserInteraction& ui_;
};

// resolveReportInputs with the person's values (PersonReportInputs).
std::optional<ReportParams> askReportInputs(UserInteraction& ui, const ReportInfo& report,
                                            ReportParams params);

// Computes the report; nullopt, after telling the person why, when it
// cannot be computed with these values.
std::optional<ReportResult> computeReport(const Database& db, UserInteraction& ui,
                                          const ReportInfo& report, const ReportParams& params);

}  // namespace velmara
