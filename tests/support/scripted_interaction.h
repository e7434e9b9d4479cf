// SPDX-License-Identifier: GPL-3.0-or-later
// A UserInteraction for tests: answers come from queues the test fills, and
// everything shown is recorded. Asking for an answer that was not scripted
// fails the test (and answers No / cancel).
#pragma once

#include <QString>
#include <QStringList>

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "common/interaction.h"

namespace velmara::test {

class ScriptedInteraction : public UserInteraction {
  public:
    struct Shown {
        QString text;
        QString caption;
    };

    // ---- scripting
    void answerYes() { questions_.push_back(true); }
    void answerNo() { questions_.push_back(false); }
    void answerPrompt(std::optional<QString> text) { prompts_.push_back(std::move(text)); }
    void answerPassword(QString text) { passwords_.push_back(std::move(text)); }
    void answerOpenFile(std::optional<QString> path) { openFiles_.push_back(std::move(path)); }
    void answerSaveFile(std::optional<QString> path) { saveFiles_.push_back(std::move(path)); }
    void answerColor(std::optional<uint32_t> c) { colors_.push_back(c); }
    // Runs while each message is up (to see what the window shows then).
    std::function<void(const Shown&)> whileMessageShown;
    // How the dialog of a request type answers when it runs: the handler
    // sees the request and returns the result, nullopt for a cancel.
    // Handlers are used once each, in order; a handler added with `repeat`
    // stays for every later run.
    template <class Request>
    void onDialog(std::function<std::optional<typename Request::Result>(const Request&)> handler,
                  bool repeat = false) {
        dialogs_[typeid(Request)].push_back(
            Handler{[handler = std::move(handler)](const std::any& held) -> std::any {
                        auto r = handler(std::any_cast<const Request&>(held));
                        return r ? std::any(std::move(*r)) : std::any();
                    },
                    repeat});
    }
    // A dialog that hands nothing back (the tips): `shown` runs while it is
    // up, then it closes.
    template <class Request>
    void onShown(std::function<void()> shown, bool repeat = false) {
        onDialog<Request>(
            [shown = std::move(shown)](const Request&) -> std::optional<typename Request::Result> {
                shown();
                return typename Request::Result{};
            },
            repeat);
    }
    // The dialog of the request type answers `result` (nullopt: cancelled).
    template <class Request>
    void answerDialog(std::optional<typename Request::Result> result, bool repeat = false) {
        onDialog<Request>([result](const Request&) { return result; }, repeat);
    }

    // ---- what happened
    const std::vector<Shown>& messages() const { return messages_; }
    const std::vector<Shown>& questionsAsked() const { return asked_; }
    QStringList messageTexts() const;
    const QStringList& dialogsRun() const { return dialogsRun_; }
    const QStringList& opened() const { return opened_; }
    const QStringList& passwordPrompts() const { return passwordPrompts_; }
    // Every progress step told: done and total.
    const std::vector<std::pair<qint64, qint64>>& progressSteps() const { return progress_; }
    void clearRecords();
    // True when every scripted answer was used.
    bool allAnswersUsed() const;

    // ---- UserInteraction
    void message(const QString& text, const QString& caption, MessageKind kind) override;
    bool question(const QString& text, const QString& caption) override;
    std::optional<QString> prompt(const QString& caption, const QString& label,
                                  const QString& proposed) override;
    QString password(const QString& prompt) override;
    std::optional<QString> openFileName(const QString& caption, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& caption, const QString& filter,
                                        const QString& proposed) override;
    std::optional<uint32_t> chooseColor(std::optional<uint32_t> initial) override;
    void openDocument(const QString& target) override;
    void progress(const QString& caption, qint64 done, qint64 total) override {
        static_cast<void>(caption);
        progress_.emplace_back(done, total);
    }

  protected:
    std::any runDialog(const DialogCall& call) override;

  private:
    struct Handler {
        std::function<std::any(const std::any&)> fn;
        bool repeat;
    };
    std::deque<bool> questions_;
    std::deque<std::optional<QString>> prompts_;
    std::deque<QString> passwords_;
    std::deque<std::optional<QString>> openFiles_;
    std::deque<std::optional<QString>> saveFiles_;
    std::deque<std::optional<uint32_t>> colors_;
    std::map<std::type_index, std::deque<Handler>> dialogs_;

    std::vector<Shown> messages_;
    std::vector<Shown> asked_;
    QStringList dialogsRun_;
    QStringList opened_;
    QStringList passwordPrompts_;
    std::vector<std::pair<qint64, qint64>> progress_;
};

}  // namespace velmara::test
