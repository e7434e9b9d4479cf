// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/inactive_accounts.h"

#include <QFileInfo>

#include "common/text_file.h"
#include "store/database.h"

namespace velmara {

namespace {
// The name is resolved against the database folder through filePath.
const QString kFile = QStringLiteral("nac.adb");
}

// Each line is "code|flag". Only the first character after the bar is looked at, so "12|1" and
// "12|10" give 12. "12|0", "12|" and "x|1" give nothing, and " 7 |1" gives 7 once trimmed.
std::vector<int32_t> inactiveAccountCodes(const QStringList& naCountList) {
    std::vector<int32_t> codes;
    for (const QString& line : naCountList) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0 || bar + 1 >= line.size() || line[bar + 1] != QLatin1Char('1')) continue;
        bool ok = false;
        const int code = line.left(bar).trimmed().toInt(&ok);
        if (ok) codes.push_back(code);
    }
    return codes;
}

InactiveAccounts::InactiveAccounts(Database& db, QObject* parent) : QObject(parent), db_(db) {}

Status InactiveAccounts::load() {
    // The list is emptied first, so a missing or unreadable file leaves no marks to apply.
    naCountList_.clear();
    const QString path = db_.filePath(kFile);
    if (!QFileInfo::exists(path)) return Status::ok();
    QString why;
    auto lines = readTextLines(path, &why);
    if (!lines) {
        return Status::error(QStringLiteral("Не удалось прочитать файл \"nac.adb\": %1").arg(why));
    }
    naCountList_ = *lines;
    return Status::ok();
}

// nullopt means the account was never marked, which is not the same as a mark of 0.
std::optional<int> InactiveAccounts::mark(int32_t accountCode) const {
    auto it = marks_.constFind(accountCode);
    if (it == marks_.constEnd()) return std::nullopt;
    return *it;
}

// An empty mark removes the entry. Every call emits changed, even when the value stays the same.
void InactiveAccounts::setMark(int32_t accountCode, std::optional<int> mark) {
    if (mark) {
        marks_.insert(accountCode, *mark);
    } else {
        marks_.remove(accountCode);
    }
    emit changed();
}

// Only accounts still in tbCounts are visited, so a mark kept for a deleted Code is never
// returned.
std::vector<int32_t> InactiveAccounts::inactiveCodes() const {
    std::vector<int32_t> codes;
    const Table& counts = db_.tbCounts();
    for (Row r : counts.allRows()) {
        const auto code = counts.intValue(r, F::Counts::Code);
        if (code && inactive(*code)) codes.push_back(*code);
    }
    return codes;
}

// Every existing account first gets 0, and then codes read from the file get 1 only if the account
// still exists. This needs load() to have filled the list beforehand.
void InactiveAccounts::SetNACount() {
    const Table& counts = db_.tbCounts();
    marks_.clear();
    for (Row r : counts.allRows()) {
        if (auto code = counts.intValue(r, F::Counts::Code)) marks_.insert(*code, 0);
    }
    for (const int32_t code : inactiveAccountCodes(naCountList_)) {
        if (counts.findCode(code)) marks_.insert(code, 1);
    }
    emit changed();
}

// The list is rebuilt in table order, and an unmarked account is written as 0. For example,
// account 5 marked 1 gives "5|1".
void InactiveAccounts::PrepareNACount() {
    const Table& counts = db_.tbCounts();
    naCountList_.clear();
    for (Row r : counts.allRows()) {
        auto code = counts.intValue(r, F::Counts::Code);
        if (!code) continue;
        naCountList_ << QStringLiteral("%1|%2").arg(*code).arg(mark(*code).value_or(0));
    }
}

Status InactiveAccounts::save() {
    // Read-only is reported as an error. A load error or a released folder returns ok without
    // writing anything.
    if (db_.readOnly()) {
        return Status::error(
            QStringLiteral("База данных открыта только для чтения, изменения не сохранены."));
    }
    // A folder being replaced by a backup copy is written no more.
    if (db_.DBLoadError() || db_.folderReleased()) return Status::ok();
    QString error;
    if (!writeTextLines(db_.filePath(kFile), naCountList_, &error)) {
        return Status::error(QStringLiteral("Не удалось записать файл \"nac.adb\": %1").arg(error));
    }
    return Status::ok();
}

Status InactiveAccounts::saveAtClose() {
    // At close, all three cases return silently; otherwise the list is rebuilt before it is
    // written.
    if (db_.readOnly() || db_.DBLoadError() || db_.folderReleased()) return Status::ok();
    PrepareNACount();
    return save();
}

}  // namespace velmara
