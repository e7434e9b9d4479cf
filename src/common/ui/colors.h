// SPDX-License-Identifier: GPL-3.0-or-later
// The program keeps colours as 0x00BBGGRR integers (red in the low byte).
#pragma once

#include <QColor>

#include <cstdint>

namespace velmara {

inline QColor toQColor(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

inline uint32_t fromQColor(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// Colours the program's windows use.
inline const QColor kWindowColor = toQColor(0xFFFFEC);  // main window and chosen page button
inline const QColor kChosenText = toQColor(0x000080);   // dark red of the chosen page button
inline const QColor kSilver = QColor(192, 192, 192);    // inactive accounts, disabled groups
inline const QColor kPlainOddRow = QColor(230, 230, 230);

}  // namespace velmara
