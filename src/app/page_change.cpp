// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/page_change.h"

namespace velmara {

QString pageName(PageId p) {
    // PageId starts at 1, so p - 1 indexes the nine names in enum order: tsList (1) is names[0].
    // Precondition: p is one of the nine values.
    static const char* names[] = {"tsList",    "tsInList",  "tsCredit", "tsCounts", "tsSprv",
                                  "tsOptions", "tsMainRep", "tsHelp",   "tsPlan"};
    return QString::fromLatin1(names[static_cast<int>(p) - 1]);
}

QString pageCaption(PageId p) {
    // The captions are UTF-16 literals, so the Cyrillic text needs no source-encoding conversion.
    // The same index rule applies: tsPlan (9) gives captions[8], "Планирование".
    static const char16_t* captions[] = {
        u"Расход",    u"Приход", u"Кредит/Долги", u"Пользователи/Счета", u"Справочники",
        u"Настройки", u"Отчеты", u"Справка",      u"Планирование"};
    return QString::fromUtf16(captions[static_cast<int>(p) - 1]);
}

}  // namespace velmara
