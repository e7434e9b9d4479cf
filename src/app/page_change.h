// The nine pages of the main window and what switching between them does to
// the data: the save points of the pages that are left and the filters the
// entered page needs.
#pragma once

#include <QString>

namespace velmara {

struct Session;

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

// pc_mainChange, data side: leaving tsCounts writes "users.adb" and
// "counts.adb", leaving tsSprv writes "cat.adb", "uncat.adb" and
// "indata.adb"; then the filters of the entered page. Returns false when the
// data failed to load (the window must close).
bool pageChanged(Session& s, PageId left, PageId entered);

}  // namespace velmara
