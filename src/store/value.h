// SPDX-License-Identifier: GPL-3.0-or-later
// One field value as the rules see it: empty, or a value of the field's kind.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <variant>

#include "common/money.h"

namespace velmara {

enum class FieldType : uint8_t {
    Integer,  // 32-bit signed
    Text,     // text of at most the field's width
    Money,    // exact, four decimals
    Date,     // calendar day, no time
    Boolean,  // empty reads as false
    Float,    // 64-bit floating
    Memo,     // text of any length
};

class Value {
  public:
    Value() = default;
    Value(int v) : v_(static_cast<int32_t>(v)) {}
    Value(Money v) : v_(v) {}
    Value(QDate v) {
        if (v.isValid()) v_ = v;
    }
    Value(bool v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(QString v) {
        if (!v.isEmpty()) v_ = std::move(v);
    }
    Value(const char*) = delete;  // would silently become a bool

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<int32_t>(v_); }
    bool isMoney() const { return std::holds_alternative<Money>(v_); }
    bool isDate() const { return std::holds_alternative<QDate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }

    int32_t toInt() const { return isInt() ? std::get<int32_t>(v_) : 0; }
    Money toMoney() const { return isMoney() ? std::get<Money>(v_) : Money(); }
    QDate toDate() const { return isDate() ? std::get<QDate>(v_) : QDate(); }
    bool toBool() const { return isBool() && std::get<bool>(v_); }
    double toReal() const { return isReal() ? std::get<double>(v_) : 0.0; }
    QString toText() const { return isText() ? std::get<QString>(v_) : QString(); }

    friend bool operator==(const Value&, const Value&) = default;

  private:
    std::variant<std::monostate, int32_t, Money, QDate, bool, double, QString> v_;
};

}  // namespace velmara
