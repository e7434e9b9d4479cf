// SPDX-License-Identifier: GPL-3.0-or-later
// "memout.lst" and "mem.lst": for each expense category (income source), the
// account last used with it, as pairs of lines (name, account code), the
// most recently used pair last.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmara {

class AccountMemory {
  public:
    // Reads the file, creating it empty when it does not exist.
    explicit AccountMemory(QString path);

    // The account remembered for `name` (compared ignoring letter case):
    // nullopt when there is no such line or the next line is not an integer.
    std::optional<int> accountFor(const QString& name) const;
    bool isEmpty() const { return lines_.isEmpty(); }
    // Moves the pair of `name` to the end with `account`.
    void remember(const QString& name, int account);
    // Writes the lines back; failures are ignored (the list is a convenience).
    void save() const;
    const QStringList& lines() const { return lines_; }

  private:
    QString path_;
    QStringList lines_;
};

}  // namespace velmara
