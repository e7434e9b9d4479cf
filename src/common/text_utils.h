// SPDX-License-Identifier: GPL-3.0-or-later
// Small text conversions shared by the password check, the settings and the
// mail import.
#pragma once

#include <QString>

namespace velmara {

// Rewrites `text` as if it had been typed with the other keyboard layout
// (Russian ЙЦУКЕН <-> US QWERTY): "ghbdtn" <-> "привет". When the text holds
// any Cyrillic letter of the layout, Cyrillic letters are turned into Latin
// keys; otherwise Latin keys into Cyrillic letters. Other characters stay.
void SwapLayout(QString& text);
QString SwappedLayout(QString text);

// Each character's 16-bit code XOR 5; applying it twice gives the text back.
QString XorText(const QString& text);

// Repairs text that was in KOI8-R but was read as Windows-1251: every
// Cyrillic letter becomes the letter that its Windows-1251 byte means in
// KOI8-R ("Б" -> "а", "А" -> "ю", "Ј" -> "ё").
QString Koi8Repair(const QString& text);

// The text without any blank (code 32); tabs and other white space stay.
QString RemoveSpaces(const QString& text);

}  // namespace velmara
