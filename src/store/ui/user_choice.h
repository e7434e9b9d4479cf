// SPDX-License-Identifier: GPL-3.0-or-later
// The user choices of the pages and dialogs list the users by Code.
#pragma once

class QComboBox;

namespace velmara {

class Table;

// Replaces the items of `box` with the names of `users` in order of their
// Code; each item's data is the user's Code.
void fillUserChoice(QComboBox* box, const Table& users);

}  // namespace velmara
