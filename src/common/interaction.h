// Everything a rule asks of the person at the computer.
//
// Rules never open message boxes or dialogs themselves; they call this
// interface. The program's implementation shows Qt message boxes and
// dialogs; tests use a scripted implementation that answers from a list and
// records what was shown.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmara {

struct DialogValues;

enum class MessageKind { Information, Warning, Error, Critical };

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
    // Opens the modal dialog of the given class ("TfmSelOutData", "TdlgCalc",
    // ...) with the hourglass shown while it is created. The dialog reads and
    // writes `values`.
    virtual void runDialog(const QString& dialogClass, DialogValues& values) = 0;
    // Hands a file, folder or web address to the desktop's open action.
    virtual void openDocument(const QString& target) = 0;
};

}  // namespace velmara
