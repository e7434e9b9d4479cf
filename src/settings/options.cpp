// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options.h"

#include "settings/settings_table.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

OptionsLoadResult OptionsSetProcess(Database& db, Options& o, bool firstStart, QDate today,
                                    const QString& shortDateFormat, int currentUser) {
    OptionsLoadResult res;
    res.currentUser = currentUser;
    // Each getter reads one tbSets entry, overwrites its target only when the entry exists, and
    // returns whether it did; absent settings keep whatever `o` already held.
    auto getBool = [&](const char* name, bool& target) {
        IniParam p = GetIniParam(db, QString::fromLatin1(name));
        if (p.found) target = p.boolean;
        return p.found;
    };
    auto getInt = [&](const char* name, int& target) {
        IniParam p = GetIniParam(db, QString::fromLatin1(name));
        if (p.found) target = p.integer;
        return p.found;
    };
    auto getText = [&](const char* name, QString& target) {
        IniParam p = GetIniParam(db, QString::fromLatin1(name));
        if (p.found) target = p.text;
        return p.found;
    };

    getBool("cbSaveFilters", o.cbSaveFilters);
    getBool("cbShowTrue", o.cbShowTrue);
    getBool("cbRCopy", o.cbRCopy);
    getBool("cbRepSave", o.cbRepSave);
    getBool("cbCheckUpdate", o.cbCheckUpdate);
    getInt("LastUpdateDate", o.lastUpdateDate);
    getInt("seRCopy", o.seRCopy);
    // cbSaveFilters has just been read above, so the stored value, not the default, decides
    // whether the user, list months, filters and window size are loaded.
    if (o.cbSaveFilters) {
        // Starts from the caller's user, so res.currentUser stays the passed value unless
        // "UserName" is stored.
        int user = currentUser;
        if (getInt("UserName", user)) {
            res.currentUserSet = true;
            res.currentUser = user;
        }
        getBool("cbOutListAll", o.cbOutListAll);
        getBool("cbInListAll", o.cbInListAll);
        getBool("cbNoCredit", o.cbNoCredit);
        getBool("cbAllCredit", o.cbAllCredit);
        getInt("seMonthOut", o.seMonthOut);
        getInt("seMonthIn", o.seMonthIn);
        getInt("seYearIn", o.seYearIn);
        getInt("seYearOut", o.seYearOut);
        int h = 0, w = 0, g = 0;
        // A stored height of zero or less becomes 650 yet still counts as set; for example 0 gives
        // 650, and windowSizeSet becomes true. Width falls back to 1055 and the counts grid to 350
        // the same way.
        if (getInt("FormHeight", h)) {
            o.formHeight = h > 0 ? h : 650;
            res.windowSizeSet = true;
        }
        if (getInt("FormWidth", w)) {
            o.formWidth = w > 0 ? w : 1055;
            res.windowSizeSet = true;
        }
        if (getInt("grdCounts.Height", g)) o.grdCountsHeight = g > 0 ? g : 350;
        getBool("cbOutListFilter", o.cbOutListFilter);
        getBool("cbInListFilter", o.cbInListFilter);
    }
    // The pages are hidden only when "ScbInPWD" exists and is true; a missing entry leaves cbInPWD
    // as it was and the flag false.
    if (getBool("ScbInPWD", o.cbInPWD) && o.cbInPWD) res.hidePagesForPassword = true;
    getText("PWDIn", o.startPassword);
    getText("eHost", o.eHost);
    getText("eUser", o.eUser);
    getText("ePWD", o.ePWD);
    getText("ePort", o.ePort);
    getBool("IsSovetShow", o.isSovetShow);
    getText("eValName", o.eValName);
    getText("eVal", o.eVal);
    getBool("cbNoTableColor", o.cbNoTableColor);
    for (int i = 0; i < 8; ++i) {
        IniParam p = GetIniParam(db, QStringLiteral("grdOutData-%1").arg(i));
        // Stored widths of zero or less are ignored, so that column keeps its current width.
        if (p.found && p.integer > 0) o.grdOutDataWidths[i] = p.integer;
    }
    for (int i = 0; i < 7; ++i) {
        IniParam p = GetIniParam(db, QStringLiteral("grdInList-%1").arg(i));
        if (p.found && p.integer > 0) o.grdInListWidths[i] = p.integer;
    }
    getText("AvatarFN", o.avatarFN);

    // The last-copy date starts at today; only on a later start can a stored one replace it, and
    // only when it parses with shortDateFormat. Text in another format yields an invalid date, so
    // today stays.
    o.lastRCopyDate = today;
    if (!firstStart) {
        IniParam p = GetIniParam(db, QStringLiteral("LastRCopyDate"));
        if (p.found) {
            const QDate d = QDate::fromString(p.text, shortDateFormat);
            if (d.isValid()) o.lastRCopyDate = d;
        }
    }
    // The report title and all-users choice are loaded only when the report choice is kept; both
    // report dates then start at today.
    if (o.cbRepSave) {
        getText("cbRep", o.cbRep);
        getBool("cbRepAllUsers", o.cbRepAllUsers);
        o.eRepDate1 = today;
        o.eRepDate2 = today;
    }
    return res;
}

// Every setting is written regardless of cbSaveFilters, and the user comes from the caller rather
// than from `o`.
void OptionsSaveProcess(Operation& op, const Options& o, int currentUser,
                        const QString& shortDateFormat) {
    // tbSets is emptied first inside the same operation, so afterwards it holds exactly the keys
    // written below and nothing older.
    op.db().tbSets().clear(op);
    SetIniBool(op, QStringLiteral("cbSaveFilters"), o.cbSaveFilters);
    SetIniBool(op, QStringLiteral("cbShowTrue"), o.cbShowTrue);
    SetIniBool(op, QStringLiteral("cbRCopy"), o.cbRCopy);
    SetIniBool(op, QStringLiteral("cbRepSave"), o.cbRepSave);
    SetIniBool(op, QStringLiteral("cbCheckUpdate"), o.cbCheckUpdate);
    SetIniBool(op, QStringLiteral("ScbInPWD"), o.cbInPWD);
    SetIniText(op, QStringLiteral("PWDIn"), o.startPassword);
    SetIniInt(op, QStringLiteral("seRCopy"), o.seRCopy);
    SetIniInt(op, QStringLiteral("UserName"), currentUser);
    SetIniBool(op, QStringLiteral("cbOutListAll"), o.cbOutListAll);
    SetIniBool(op, QStringLiteral("cbInListAll"), o.cbInListAll);
    SetIniBool(op, QStringLiteral("cbNoCredit"), o.cbNoCredit);
    SetIniBool(op, QStringLiteral("cbAllCredit"), o.cbAllCredit);
    SetIniInt(op, QStringLiteral("seMonthOut"), o.seMonthOut);
    SetIniInt(op, QStringLiteral("seMonthIn"), o.seMonthIn);
    SetIniInt(op, QStringLiteral("seYearIn"), o.seYearIn);
    SetIniInt(op, QStringLiteral("seYearOut"), o.seYearOut);
    SetIniBool(op, QStringLiteral("cbOutListFilter"), o.cbOutListFilter);
    SetIniBool(op, QStringLiteral("cbInListFilter"), o.cbInListFilter);
    SetIniText(op, QStringLiteral("eHost"), o.eHost);
    SetIniText(op, QStringLiteral("eUser"), o.eUser);
    SetIniText(op, QStringLiteral("ePWD"), o.ePWD);
    SetIniText(op, QStringLiteral("ePort"), o.ePort);
    SetIniText(op, QStringLiteral("cbRep"), o.cbRep);
    SetIniBool(op, QStringLiteral("cbRepAllUsers"), o.cbRepAllUsers);
    // Dates are stored as text in shortDateFormat, the format OptionsSetProcess parses with; an
    // invalid date gives an empty string, which reads back as invalid.
    SetIniText(op, QStringLiteral("eRepDate1"), o.eRepDate1.toString(shortDateFormat));
    SetIniText(op, QStringLiteral("eRepDate2"), o.eRepDate2.toString(shortDateFormat));
    SetIniText(op, QStringLiteral("LastRCopyDate"), o.lastRCopyDate.toString(shortDateFormat));
    SetIniBool(op, QStringLiteral("IsSovetShow"), o.isSovetShow);
    SetIniInt(op, QStringLiteral("LastUpdateDate"), o.lastUpdateDate);
    SetIniText(op, QStringLiteral("eValName"), o.eValName);
    SetIniText(op, QStringLiteral("eVal"), o.eVal);
    SetIniBool(op, QStringLiteral("cbNoTableColor"), o.cbNoTableColor);
    SetIniInt(op, QStringLiteral("FormHeight"), o.formHeight);
    SetIniInt(op, QStringLiteral("FormWidth"), o.formWidth);
    SetIniInt(op, QStringLiteral("grdCounts.Height"), o.grdCountsHeight);
    SetIniText(op, QStringLiteral("AvatarFN"), o.avatarFN);
    for (int i = 0; i < 8; ++i) {
        SetIniInt(op, QStringLiteral("grdOutData-%1").arg(i), o.grdOutDataWidths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        SetIniInt(op, QStringLiteral("grdInList-%1").arg(i), o.grdInListWidths[i]);
    }
}

void saveOptions(Database& db, const Options& o, const QString& shortDateFormat) {
    // After a failed load nothing is written, so the emptying in OptionsSaveProcess cannot replace
    // the stored settings with what was loaded.
    if (db.DBLoadError()) return;
    Database::Operation op(db);
    OptionsSaveProcess(op, o, currentUserCode(db), shortDateFormat);
    // The emptying and all the writes are committed together as this one operation.
    op.commit();
}

}  // namespace velmara
