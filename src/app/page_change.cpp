#include "app/page_change.h"

#include "app/session.h"
#include "users/users.h"

namespace velmara {

QString pageName(PageId p) {
    static const char* names[] = {"tsList",    "tsInList",  "tsCredit", "tsCounts", "tsSprv",
                                  "tsOptions", "tsMainRep", "tsHelp",   "tsPlan"};
    return QString::fromLatin1(names[static_cast<int>(p) - 1]);
}

QString pageCaption(PageId p) {
    static const char16_t* captions[] = {
        u"Расход",    u"Приход", u"Кредит/Долги", u"Пользователи/Счета", u"Справочники",
        u"Настройки", u"Отчеты", u"Справка",      u"Планирование"};
    return QString::fromUtf16(captions[static_cast<int>(p) - 1]);
}

bool pageChanged(Session& s, PageId left, PageId entered) {
    Database& db = s.db;
    if (db.DBLoadError()) return false;
    auto save = [&](TableId id) {
        Status st = db.saveTable(id);
        if (!st) throw StoreError(st.message());
    };
    if (left == PageId::tsCounts && entered != PageId::tsCounts) {
        save(TableId::Users);
        save(TableId::Counts);
    }
    if (left == PageId::tsSprv && entered != PageId::tsSprv) {
        save(TableId::Cat);
        save(TableId::UnCat);
        save(TableId::InData);
    }
    switch (entered) {
        case PageId::tsList:
            db.tbUnCat().setFilterOn(false);
            db.tbCounts().setFilterOn(false);
            db.tbRash().first();
            db.tbRash().last();
            break;
        case PageId::tsInList:
            db.tbInData().setFilterOn(false);
            db.tbCounts().setFilterOn(false);
            db.tbInList().first();
            db.tbInList().last();
            break;
        case PageId::tsSprv:
            db.tbCat().setFilterOn(false);
            db.tbUnCat().setFilterOn(true);
            db.tbInData().setFilterOn(false);
            break;
        case PageId::tsCounts:
            db.tbUsers().setFilterOn(false);
            showAccountsOf(s.db, s.ReportRunFlag, db.tbUsers().currentRow());
            db.tbCounts().setFilterOn(true);
            break;
        case PageId::tsCredit:
            db.tbCrList().setFilterOn(true);
            db.tbCrList().last();
            db.tbCredit().last();
            db.tbIC().last();
            break;
        default:
            break;
    }
    return true;
}

}  // namespace velmara
