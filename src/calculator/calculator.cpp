// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/calculator.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace velmara {

Calculator::Calculator(Money start, QChar decSep) : sep_(decSep) {
    // raw() is the sum as Money's scaled integer; dividing it by Money::kScale in long double
    // gives the number the display starts with.
    display_ = format(static_cast<long double>(start.raw()) / Money::kScale);
}

QString Calculator::format(long double v) const {
    // Negative zero compares equal to 0, so a result such as 0 * -5 is shown as "0" rather than
    // "-0".
    if (v == 0) v = 0;  // no "-0"
    // At most 15 significant digits, in fixed or exponent form: 2.5 gives "2.5", 1e20 gives
    // "1e+20"; with sep_ ',' the first reads "2,5".
    QString s = QString::number(static_cast<double>(v), 'g', 15);
    s.replace(QLatin1Char('.'), sep_);
    return s;
}

std::optional<long double> Calculator::number(const QString& text) {
    QString t = text;
    t.replace(sep_, QLatin1Char('.'));
    const QByteArray bytes = t.toLatin1();
    char* end = nullptr;
    const long double v = std::strtold(bytes.constData(), &end);
    // strtold must consume every byte, so anything after the number fails; empty text, inf and nan
    // fail too, each with a message naming the text.
    if (bytes.isEmpty() || end != bytes.constData() + bytes.size() || !std::isfinite(v)) {
        error_ = notANumberMessage(text);
        return std::nullopt;
    }
    return v;
}

void Calculator::normalize() {
    if (isOper_) {
        // After an operator the display still holds the previous number with the new key appended;
        // keeping only the last character starts the new number: "12", "+", "5" gives "125", then
        // "5".
        display_ = display_.right(1);
        isOper_ = false;
    }
    // Drops one leading zero before a digit: "0" then "7" gives "07", then "7".
    if (display_.size() == 2 && display_[0] == QLatin1Char('0') && display_[1].isDigit()) {
        display_ = display_.mid(1);
    }
    // A lone separator, as left by the step above when "," follows an operator, becomes "0,".
    if (display_ == QString(sep_)) display_ = QLatin1Char('0') + QString(sep_);
}

bool Calculator::press(Key k) {
    error_.clear();
    switch (k) {
        case Key::Separator:
            // After an operator the separator starts the new number ("0,").
            if (isOper_ || !display_.contains(sep_)) {
                display_ += sep_;
                normalize();
            }
            return true;
        case Key::ClearEntry:
            display_ = QStringLiteral("0");
            normalize();
            return true;
        case Key::Backspace:
            // A single character becomes "0", so Backspace never leaves the display empty.
            if (display_.size() <= 1) {
                display_ = QStringLiteral("0");
            } else {
                display_.chop(1);
            }
            return true;
        case Key::Plus:
        case Key::Minus:
        case Key::Multiply:
        case Key::Divide:
            // The first operand is kept as text and parsed only at "="; a new operator replaces
            // any pending one.
            f1_ = display_;
            lastOper_ = k == Key::Plus       ? QStringLiteral("+")
                        : k == Key::Minus    ? QStringLiteral("-")
                        : k == Key::Multiply ? QStringLiteral("*")
                                             : QStringLiteral("/");
            isOper_ = true;
            return true;
        case Key::Equals: {
            if (lastOper_.isEmpty() || lastOper_ == QLatin1String("=")) return true;
            auto a = number(f1_);
            if (!a) return false;
            auto b = number(display_);
            if (!b) return false;
            long double r;
            const QChar op = lastOper_[0];
            if (op == QLatin1Char('/')) {
                if (*b == 0) return true;  // nothing changes; the division stays pending
                r = *a / *b;
            } else if (op == QLatin1Char('*')) {
                r = *a * *b;
            } else if (op == QLatin1Char('-')) {
                r = *a - *b;
            } else {
                r = *a + *b;
            }
            // A result beyond the range of double has no number to show
            // (it would read "inf"); the operation stays pending.
            if (std::fabs(r) > std::numeric_limits<double>::max()) {
                error_ = moneyRangeMessage();
                return false;
            }
            f2_ = display_;
            display_ = format(r);
            // Marking the operation as done makes a second "=" do nothing, and isOper_ makes the
            // next digit start a new number while an operator takes the result as its first
            // operand: "2+3=" shows 5, then "*2=" shows 10.
            lastOper_ = QStringLiteral("=");
            isOper_ = true;
            return true;
        }
        default: {
            // Only the digit keys reach this branch; their offset from D0 is the digit, since D0
            // to D9 are declared in order.
            const int d = static_cast<int>(k) - static_cast<int>(Key::D0);
            display_ += QChar(u'0' + d);
            normalize();
            return true;
        }
    }
}

bool Calculator::type(const QString& keys) {
    for (QChar c : keys) {
        Key k;
        if (c.isDigit()) {
            k = static_cast<Key>(static_cast<int>(Key::D0) + c.digitValue());
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == sep_) {
            k = Key::Separator;
        } else if (c == QLatin1Char('+')) {
            k = Key::Plus;
        } else if (c == QLatin1Char('-')) {
            k = Key::Minus;
        } else if (c == QLatin1Char('*')) {
            k = Key::Multiply;
        } else if (c == QLatin1Char('/')) {
            k = Key::Divide;
        } else if (c == QLatin1Char('=')) {
            k = Key::Equals;
        } else if (c == QLatin1Char('B')) {
            k = Key::Backspace;
        } else if (c == QLatin1Char('C')) {
            k = Key::ClearEntry;
        } else {
            // Characters with no key, spaces included, are skipped.
            continue;
        }
        // Stops at the first failing key; the keys pressed before it stay applied.
        if (!press(k)) return false;
    }
    return true;
}

std::optional<Money> Calculator::result() {
    error_.clear();
    auto v = number(display_);
    if (!v) return std::nullopt;
    // The sign is dropped here: a display of "-5" gives 5.
    const long double magnitude = std::fabs(*v);
    // Checked before narrowing: a long double beyond the range of double
    // has no double to become.
    std::optional<Money> m;
    // A magnitude up to one unit past Money::kMaxUnits still reaches Money::fromDouble, which
    // decides the final range through its empty result.
    if (magnitude <= static_cast<long double>(Money::kMaxUnits) + 1) {
        m = Money::fromDouble(static_cast<double>(magnitude));
    }
    if (!m) {
        error_ = moneyRangeMessage();
        return std::nullopt;
    }
    return m;
}

}  // namespace velmara
