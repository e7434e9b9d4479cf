// SPDX-License-Identifier: GPL-3.0-or-later
// Where "today" and "now" come from. The program uses the system clock; tests
// hand in a fixed one so that dates in rules and files are predictable.
#pragma once

#include <QDate>
#include <QDateTime>

namespace velmara {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
  public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at the given moment until it is moved.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    explicit FixedClock(QDate day) : now_(day.startOfDay().addSecs(12 * 3600)) {}
    QDate today() const override { return now_.date(); }
    QDateTime now() const override { return now_; }
    void set(QDateTime now) { now_ = std::move(now); }
    void setToday(QDate day) { now_ = day.startOfDay().addSecs(12 * 3600); }

  private:
    QDateTime now_;
};

}  // namespace velmara
