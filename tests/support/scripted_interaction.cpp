// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_interaction.h"

#include <gtest/gtest.h>

namespace velmara::test {

// Only the texts, in the order shown; captions are dropped.
QStringList ScriptedInteraction::messageTexts() const {
    QStringList out;
    for (const Shown& m : messages_)
        out << m.text;
    return out;
}

// Empties the records of what was shown and asked, the dialogs run, the documents opened and the
// password prompts; queued answers stay.
void ScriptedInteraction::clearRecords() {
    messages_.clear();
    asked_.clear();
    dialogsRun_.clear();
    opened_.clear();
    passwordPrompts_.clear();
}

// A dialog handler left over counts as unused only when it is not a repeating one, since those are
// never used up.
bool ScriptedInteraction::allAnswersUsed() const {
    for (const auto& [name, q] : dialogs_) {
        for (const Handler& h : q) {
            if (!h.repeat) return false;
        }
    }
    return questions_.empty() && prompts_.empty() && passwords_.empty() && openFiles_.empty() &&
           saveFiles_.empty() && colors_.empty();
}

void ScriptedInteraction::message(const QString& text, const QString& caption, MessageKind) {
    messages_.push_back({text, caption});
    // The message is recorded first, so the callback also finds it as the last entry of
    // messages().
    if (whileMessageShown) whileMessageShown(messages_.back());
}

bool ScriptedInteraction::question(const QString& text, const QString& caption) {
    asked_.push_back({text, caption});
    // The question is recorded even when unscripted; the test then fails and the answer is No.
    if (questions_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return false;
    }
    bool a = questions_.front();
    questions_.pop_front();
    return a;
}

std::optional<QString> ScriptedInteraction::prompt(const QString& caption, const QString& label,
                                                   const QString&) {
    asked_.push_back({label, caption});
    // A scripted nullopt answers as a cancel, just as an unscripted prompt does; the label goes
    // into questionsAsked() with the caption.
    if (prompts_.empty()) {
        ADD_FAILURE() << "unscripted prompt: " << label.toStdString();
        return std::nullopt;
    }
    auto a = prompts_.front();
    prompts_.pop_front();
    return a;
}

QString ScriptedInteraction::password(const QString& prompt) {
    passwordPrompts_ << prompt;
    // Unscripted, the answer is an empty password.
    if (passwords_.empty()) {
        ADD_FAILURE() << "unscripted password prompt: " << prompt.toStdString();
        return QString();
    }
    QString a = passwords_.front();
    passwords_.pop_front();
    return a;
}

std::optional<QString> ScriptedInteraction::openFileName(const QString& caption, const QString&) {
    // File choices are not recorded; the caption only names the choice in the failure.
    if (openFiles_.empty()) {
        ADD_FAILURE() << "unscripted file choice: " << caption.toStdString();
        return std::nullopt;
    }
    auto a = openFiles_.front();
    openFiles_.pop_front();
    return a;
}

std::optional<QString> ScriptedInteraction::saveFileName(const QString& caption, const QString&,
                                                         const QString&) {
    if (saveFiles_.empty()) {
        ADD_FAILURE() << "unscripted save choice: " << caption.toStdString();
        return std::nullopt;
    }
    auto a = saveFiles_.front();
    saveFiles_.pop_front();
    return a;
}

std::optional<uint32_t> ScriptedInteraction::chooseColor(std::optional<uint32_t>) {
    if (colors_.empty()) {
        ADD_FAILURE() << "unscripted colour choice";
        return std::nullopt;
    }
    auto a = colors_.front();
    colors_.pop_front();
    return a;
}

std::any ScriptedInteraction::runDialog(const DialogCall& call) {
    // Recorded under the dialog's class name before any handler is looked for, so an unscripted
    // dialog still shows in dialogsRun().
    dialogsRun_ << QLatin1String(call.dialogClass);
    auto it = dialogs_.find(call.type);
    if (it == dialogs_.end() || it->second.empty()) {
        ADD_FAILURE() << "unscripted dialog: " << call.dialogClass;
        return {};
    }
    Handler h = it->second.front();
    // A repeating handler stays at the front, so handlers queued behind it for the same request
    // type are never reached.
    if (!h.repeat) it->second.pop_front();
    // An empty std::any stands for a cancel, as it does for an unscripted dialog.
    return h.fn(call.request);
}

void ScriptedInteraction::openDocument(const QString& target) {
    // Nothing is opened; the target is only recorded.
    opened_ << target;
}

}  // namespace velmara::test
