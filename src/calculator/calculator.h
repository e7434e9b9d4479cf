// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's keys and display, free of widgets (the dialog TdlgCalc
// shows it).
//
// Four operations without precedence: an operator key remembers the display
// as the first operand, "=" computes with the display as the second. The
// display is a text; "," stands for the decimal separator.
#pragma once

#include <QChar>
#include <QString>

#include <optional>

#include "common/money.h"

namespace velmara {

// The calculator dialog TdlgCalc, asked from a sum field: it starts with
// DlgSum and, on "OK", hands back the absolute value of its display.
struct CalcResult {
    Money DlgSum;
};
struct CalcRequest {
    using Result = CalcResult;
    static constexpr const char* dialogClass = "TdlgCalc";
    Money DlgSum;
};

class Calculator {
  public:
    enum class Key {
        D0,
        D1,
        D2,
        D3,
        D4,
        D5,
        D6,
        D7,
        D8,
        D9,
        Separator,
        Plus,
        Minus,
        Multiply,
        Divide,
        Equals,
        Backspace,
        ClearEntry
    };

    // Starts with `start` shown in the shortest general form.
    explicit Calculator(Money start, QChar decSep = QLatin1Char(','));

    // Presses a key. False when "=" found a display that is no number or a
    // result too large to show (the message is in lastError(); nothing
    // changed).
    bool press(Key k);
    // Presses the keys of a text: digits, the separator (',' or '.'),
    // + - * / =, 'B' for Backspace and 'C' for CE.
    bool type(const QString& keys);

    const QString& display() const { return display_; }
    const QString& pendingOperator() const { return lastOper_; }
    const QString& lastError() const { return error_; }

    // "OK": the absolute value of the display, or nullopt (lastError() says
    // why) when the display is no number or beyond the range of money.
    std::optional<Money> result();

  private:
    void normalize();
    std::optional<long double> number(const QString& text);
    QString format(long double v) const;

    QChar sep_;
    QString display_;
    QString f1_, f2_;
    QString lastOper_;
    bool isOper_ = false;
    QString error_;
};

}  // namespace velmara
