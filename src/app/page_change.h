// SPDX-License-Identifier: GPL-3.0-or-later
// The nine pages of the main window: their names and captions. What leaving
// or entering a page does belongs to the page itself (Page::left, entered).
#pragma once

#include <QString>

namespace velmara {

enum class PageId {
    tsList = 1,
    tsInList,
    tsCredit,
    tsCounts,
    tsSprv,
    tsOptions,
    tsMainRep,
    tsHelp,
    tsPlan
};

QString pageName(PageId p);     // "tsList"
QString pageCaption(PageId p);  // "Расход"

}  // namespace velmara
