// SPDX-License-Identifier: GPL-3.0-or-later
// A report named by its title, as the person and cbRep name it.
#pragma once

#include <QStringView>

#include <stdexcept>

#include "reports/report.h"

namespace velmara::test {

inline const ReportInfo& report(QStringView title) {
    const ReportInfo* r = reportByTitle(title);
    if (!r) throw std::runtime_error("no report of that title");
    return *r;
}

}  // namespace velmara::test
