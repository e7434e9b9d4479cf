// SPDX-License-Identifier: GPL-3.0-or-later
// Lets GoogleTest print amounts as people read them: a failing comparison of
// two Money values says "520,00" and "519,99", not eight raw bytes.
//
// The test build includes this header in every test file (tests/CMakeLists.txt):
// a printer seen by only some files could lose to the raw-bytes one that the
// others instantiate.
#pragma once

#include <ostream>

#include "common/money.h"

namespace velmara {

// At least two decimals, all four when the amount has them; a value outside
// the range of money (the store's empty mark among them) is named as such.
inline void PrintTo(const Money& m, std::ostream* os) {
    if (!m.inRange()) {
        *os << "raw " << m.raw() << " (outside the range of money)";
        return;
    }
    QString text = m.toString(QLatin1Char(','));
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        text += QStringLiteral(",00");
    } else if (text.size() - comma - 1 < 2) {
        text += QLatin1Char('0');
    }
    *os << text.toStdString();
}

}  // namespace velmara
