// A run of one report as the report page starts it: first what the report
// needs of the person (the month chooser, the year prompt), then the
// computation. Reads the tables only.
#pragma once

#include <optional>

#include "reports/report.h"

namespace velmara {

class UserInteraction;

// The year prompt's texts.
inline constexpr const char16_t* kYearPromptCaption = u"За какой год?";
inline constexpr const char16_t* kYearPromptLabel = u"Год:";

// Asks what report `id` needs and computes it with `params` (whose month,
// year and interval the asking fills in). nullopt when the person cancelled
// a chooser or the prompt, or when the report could not be computed, which
// the person has then been told. A year that is not one of the reports'
// years is refused with a message and asked again.
std::optional<ReportResult> askAndRunReport(const Database& db, UserInteraction& ui, ReportId id,
                                            ReportParams params);

}  // namespace velmara
