// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/ui/calc_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/qt_interaction.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"

namespace velmara {

namespace {

using Key = Calculator::Key;

Key digitKey(int d) {
    // d must be 0 to 9; the result relies on D0 to D9 being declared in order.
    return static_cast<Key>(static_cast<int>(Key::D0) + d);
}

}  // namespace

TdlgCalc::TdlgCalc(const CalcRequest& request, const Formats& formats, UserInteraction& ui,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(ui),
      calc_(request.DlgSum, formats.decSep()) {
    setObjectName(QLatin1String(CalcRequest::dialogClass));
    setWindowTitle(QStringLiteral("Калькулятор..."));

    eRes_ = new QLineEdit(calc_.display(), this);
    eRes_->setObjectName(QStringLiteral("eRes"));
    eRes_->setReadOnly(true);
    eRes_->setAlignment(Qt::AlignRight);
    // The display takes no focus, so typing never lands in the field itself.
    eRes_->setFocusPolicy(Qt::NoFocus);
    QFont big = eRes_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    eRes_->setFont(big);

    auto makeButton = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);  // every key goes to the dialog
        // No button becomes the default one, so Enter presses none of them; handleKey ignores
        // Enter as well.
        b->setAutoDefault(false);
        b->setMinimumSize(44, 34);
        return b;
    };
    struct KeyButton {
        const char* text;  // nullptr: the decimal separator
        const char* name;
        Key key;
    };
    const KeyButton grid[4][4] = {
        {{"7", "b7", Key::D7},
         {"8", "b8", Key::D8},
         {"9", "b9", Key::D9},
         {"/", "bDiv", Key::Divide}},
        {{"4", "b4", Key::D4},
         {"5", "b5", Key::D5},
         {"6", "b6", Key::D6},
         {"*", "bMul", Key::Multiply}},
        {{"1", "b1", Key::D1},
         {"2", "b2", Key::D2},
         {"3", "b3", Key::D3},
         {"-", "bMinus", Key::Minus}},
        {{"0", "b0", Key::D0},
         {nullptr, "bSep", Key::Separator},
         {"=", "bEq", Key::Equals},
         {"+", "bPlus", Key::Plus}},
    };
    auto* keys = new QGridLayout;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const KeyButton& k = grid[row][col];
            const QString text = k.text ? QString::fromLatin1(k.text) : QString(formats.decSep());
            QPushButton* b = makeButton(text, k.name);
            const Key key = k.key;
            // The key is copied into the lambda, so each button keeps pressing its own key after
            // the loop has moved on.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            keys->addWidget(b, row, col);
        }
    }
    QPushButton* back = makeButton(QStringLiteral("Backspace"), "bBack");
    connect(back, &QPushButton::clicked, this, [this] { press(Key::Backspace); });
    // Backspace and CE share the row below the digit grid, each two columns wide.
    keys->addWidget(back, 4, 0, 1, 2);
    QPushButton* ce = makeButton(QStringLiteral("CE"), "bCE");
    connect(ce, &QPushButton::clicked, this, [this] { press(Key::ClearEntry); });
    keys->addWidget(ce, 4, 2, 1, 2);

    QPushButton* ok = makeButton(QStringLiteral("OK"), "bOK");
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    QPushButton* cancel = makeButton(QStringLiteral("Отказ"), "bCancel");
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(eRes_);
    layout->addLayout(keys);
    layout->addLayout(buttons);
    // Installed on every child that exists at this point; a widget added later would receive its
    // keys without passing through handleKey.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed to the layout's hint once all widgets are in place, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void TdlgCalc::press(Calculator::Key k) {
    if (!calc_.press(k)) {
        ui_.message(calc_.lastError(), QStringLiteral("Ошибка"), MessageKind::Error);
    }
    // The display is refreshed even after a failure; the calculator has left it unchanged then.
    eRes_->setText(calc_.display());
}

void TdlgCalc::confirm() {
    auto result = calc_.result();
    if (!result) {
        ui_.message(calc_.lastError(), QStringLiteral("Ошибка"), MessageKind::Error);
        // The dialog stays open with its display as it was, so the number can be corrected.
        return;
    }
    answer_ = CalcResult{*result};
    QDialog::accept();
}

void TdlgCalc::reject() {
    // Clearing the answer means Esc, "Отказ" and any other reject hand back nothing, whatever
    // answer_ held before.
    answer_.reset();
    QDialog::reject();
}

bool TdlgCalc::keyFor(const QKeyEvent* e, Calculator::Key* k) const {
    const int key = e->key();
    // Keypad keys carry KeypadModifier, which tells them from the same keys of the main keyboard.
    const bool keypad = e->modifiers().testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            *k = digitKey(key - Qt::Key_0);
            return true;
        }
        switch (key) {
            case Qt::Key_Slash:
                *k = Key::Divide;
                return true;
            case Qt::Key_Asterisk:
                *k = Key::Multiply;
                return true;
            case Qt::Key_Minus:
                *k = Key::Minus;
                return true;
            case Qt::Key_Plus:
                *k = Key::Plus;
                return true;
            case Qt::Key_Period:
            case Qt::Key_Comma:
            case Qt::Key_Delete:  // the keypad's decimal key with Num Lock off
                *k = Key::Separator;
                return true;
            default:
                return false;
        }
    }
    // Without the keypad modifier, only Backspace and the keys below map to a key; the main
    // keyboard's digits and its "-", "*" and "/" give false.
    switch (key) {
        case Qt::Key_Backspace:
            *k = Key::Backspace;
            return true;
        // The "=" key of the main keyboard (also with Shift, where it reads
        // "+") and Num Lock give the result.
        case Qt::Key_Equal:
        case Qt::Key_Plus:
        case Qt::Key_NumLock:
            *k = Key::Equals;
            return true;
        default:
            return false;
    }
}

bool TdlgCalc::handleKey(QKeyEvent* e) {
    // Esc is checked first and with any modifiers, since only the key code is compared.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    Calculator::Key k;
    // handleKey always returns true, so eventFilter swallows every key press meant for a child.
    if (keyFor(e, &k)) press(k);
    // Every other key, Enter and the main keyboard's digits included, does
    // nothing here.
    return true;
}

void TdlgCalc::keyPressEvent(QKeyEvent* e) {
    // Key presses that reach the dialog itself take the same path as those caught from its
    // children.
    handleKey(e);
}

bool TdlgCalc::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses are taken; every other event reaches the child through the base class.
    if (e->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(e));
    return QDialog::eventFilter(watched, e);
}

void registerCalculatorDialog(QtInteraction& qt, UserInteraction& ui, const Formats& formats) {
    // `ui` and `formats` are captured by reference and used by every dialog built later, so both
    // must outlive the registration; each dialog also keeps `ui` for its messages.
    qt.registerDialog<CalcRequest>([&ui, &formats](const CalcRequest& request, QWidget* parent) {
        return std::make_unique<TdlgCalc>(request, formats, ui, parent);
    });
}

}  // namespace velmara
