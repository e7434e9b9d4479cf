// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a rule asks of the person at the computer.
//
// Rules never open message boxes or dialogs themselves; they call this
// interface. The program's implementation shows Qt message boxes and
// dialogs; tests use a scripted implementation that answers from a list and
// records what was shown.
//
// The program's own dialogs are asked through typed requests: a request type
// names its result type (`Result`) and its dialog's class name
// (`dialogClass`), and run() hands back the result, or nullopt when the
// person cancelled. Asking for a dialog that has no request type does not
// compile.
#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <optional>
#include <typeindex>
#include <utility>

namespace velmara {

// Plain: no icon (the program's information message, RunMsg).
enum class MessageKind { Information, Warning, Error, Critical, Plain };

// One dialog asked for, with its request type erased: what an interaction
// implementation sees of run().
struct DialogCall {
    std::type_index type;
    const char* dialogClass;  // "TfmSelOutData", "TdlgCalc", ...
    const std::any& request;  // holds the request type itself
};

class UserInteraction {
  public:
    virtual ~UserInteraction() = default;

    // A modal message with an OK button.
    virtual void message(const QString& text, const QString& caption, MessageKind kind) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString& text, const QString& caption) = 0;
    // The input prompt: caption, label and proposed text; nullopt on cancel.
    virtual std::optional<QString> prompt(const QString& caption, const QString& label,
                                          const QString& proposed) = 0;
    // The password dialog: the typed text, empty after "Отказ".
    virtual QString password(const QString& prompt) = 0;
    // File choice for reading or for writing; nullopt when cancelled.
    virtual std::optional<QString> openFileName(const QString& caption, const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& caption, const QString& filter,
                                                const QString& proposed) = 0;
    // The colour dialog; a colour in the program's 0x00BBGGRR form, nullopt
    // when the person closed it without choosing.
    virtual std::optional<uint32_t> chooseColor(std::optional<uint32_t> initial) = 0;
    // Hands a file, folder or web address to the desktop's open action.
    virtual void openDocument(const QString& target) = 0;
    // The progress of a long task: `done` of `total` steps, under
    // `caption`. A progress bar appears once the task has run for more than
    // a second; done == total ends it. Nothing by default.
    virtual void progress(const QString& caption, qint64 done, qint64 total) {
        static_cast<void>(caption);
        static_cast<void>(done);
        static_cast<void>(total);
    }

    // Opens the modal dialog that answers `request` (with the hourglass shown
    // while it is created); its result, or nullopt when it was cancelled.
    template <class Request>
    std::optional<typename Request::Result> run(const Request& request) {
        const std::any held(request);
        std::any answer = runDialog(DialogCall{typeid(Request), Request::dialogClass, held});
        if (!answer.has_value()) return std::nullopt;
        return std::any_cast<typename Request::Result>(std::move(answer));
    }

  protected:
    // Runs the dialog of `call`: an empty answer when it was cancelled,
    // otherwise one holding the request type's Result.
    virtual std::any runDialog(const DialogCall& call) = 0;
};

}  // namespace velmara
