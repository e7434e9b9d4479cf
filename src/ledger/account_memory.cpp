// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/account_memory.h"

#include <QFileInfo>

#include "common/text_file.h"

namespace velmara {

AccountMemory::AccountMemory(QString path) : path_(std::move(path)) {
    if (!QFileInfo::exists(path_)) writeTextLines(path_, {});
    if (auto lines = readTextLines(path_)) lines_ = *lines;
}

// Only the name lines of the pairs are compared: a name such as "3" must not
// be found in the account line of another pair.
std::optional<int> AccountMemory::accountFor(const QString& name) const {
    for (qsizetype i = 0; i < lines_.size(); i += 2) {
        if (lines_[i].compare(name, Qt::CaseInsensitive) != 0) continue;
        if (i + 1 >= lines_.size()) return std::nullopt;
        bool ok = false;
        const int code = lines_[i + 1].trimmed().toInt(&ok);
        return ok ? std::optional<int>(code) : std::nullopt;
    }
    return std::nullopt;
}

void AccountMemory::remember(const QString& name, int account) {
    // Every pair of the name goes (a hand-edited file may hold two): one
    // left behind would still answer for the name with its old account.
    for (qsizetype i = 0; i < lines_.size();) {
        if (lines_[i].compare(name, Qt::CaseInsensitive) == 0) {
            lines_.remove(i, std::min<qsizetype>(2, lines_.size() - i));
        } else {
            i += 2;
        }
    }
    // A lone last name line (a file cut short) has no account; kept, it
    // would shift every pair appended after it onto the wrong lines.
    if (lines_.size() % 2 != 0) lines_.removeLast();
    lines_ << name << QString::number(account);
}

void AccountMemory::save() const {
    writeTextLines(path_, lines_);
}

}  // namespace velmara
