// SPDX-License-Identifier: GPL-3.0-or-later
// The services of the run as the pages are given them.
#pragma once

#include "app/session.h"
#include "common/ui/page_services.h"

namespace velmara {

inline PageServices servicesOf(Session& s) {
    return PageServices{s.db,          s.ui,
                        s.clock,       s.formats,
                        s.options,     s.optionsNotifier,
                        s.currentUser, s.inactiveAccounts,
                        s.programPath, s.isFRun,
                        &s.layout};
}

}  // namespace velmara
