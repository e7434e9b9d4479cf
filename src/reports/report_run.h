// SPDX-License-Identifier: GPL-3.0-or-later
// A run of one report as the report page starts it: first what the report
// needs of the person (the month chooser, the year prompt), then the
// computation, which reads the tables only.
#pragma once

#include <optional>

#include "reports/report.h"

namespace velmara {

class UserInteraction;

// The year prompt's texts.
inline constexpr const char16_t* kYearPromptCaption = u"За какой год?";
inline constexpr const char16_t* kYearPromptLabel = u"Год:";

// Asks what report `id` needs of the person and puts it into `params`:
// the month of the month chooser or the year of the prompt. nullopt when
// the person cancelled. A year that is not one of the reports' years is
// refused with a message and asked again.
std::optional<ReportParams> askReportInputs(UserInteraction& ui, ReportId id, ReportParams params);

// Computes the report; nullopt, after telling the person why, when it
// cannot be computed with these values.
std::optional<ReportResult> computeReport(const Database& db, UserInteraction& ui, ReportId id,
                                          const ReportParams& params);

}  // namespace velmara
