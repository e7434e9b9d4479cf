// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of an operation: success, or a failure with a message for the
// person (Russian, naming what failed). A Status must be looked at: dropping
// one unread is a compile error, since a failure dropped that way would be
// reported as success.
//
// Error is the one exception type of the program's rules: it carries a
// failed Status. Its kinds (a value that does not fit its field, a malformed
// filter, an amount out of range, a store failure) derive from it, so that a
// window catches one type to show the message.
#pragma once

#include <QString>

#include <stdexcept>

namespace velmara {

class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status ok() { return Status(); }
    static Status error(QString message) { return Status(std::move(message)); }

    bool isOk() const { return !failed_; }
    explicit operator bool() const { return isOk(); }
    const QString& message() const { return message_; }

  private:
    explicit Status(QString message) : failed_(true), message_(std::move(message)) {}
    bool failed_ = false;
    QString message_;
};

class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), status_(Status::error(message)) {}
    const QString& message() const { return status_.message(); }
    const Status& status() const { return status_; }

  private:
    Status status_;
};

}  // namespace velmara
