// The outcome of a store operation that touches files: success, or an error
// with a message for the person (Russian, naming the file) and, for the logs
// of tests, the technical detail.
#pragma once

#include <QString>

namespace velmara {

class Status {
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

}  // namespace velmara
