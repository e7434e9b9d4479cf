// The program's way of asking the person: Qt message boxes, prompts, file
// and colour dialogs, the password dialog, and the modal dialogs of the
// program, each opened through the launcher: hourglass while the dialog is
// made, then shown modally, then destroyed.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "common/interaction.h"

namespace velmara {

class QtInteraction : public UserInteraction {
  public:
    using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;
    using PasswordAsker = std::function<QString(const QString& prompt)>;

    // The window that owns the dialogs (the main window, once it exists).
    void setParentWindow(QWidget* w) { parent_ = w; }
    // Registers how the dialog of a class is made.
    void registerDialog(const QString& dialogClass, DialogFactory factory);
    // A dialog that lives for the whole run (the tips): shown modally, kept.
    void registerPermanent(const QString& dialogClass, QDialog* dialog) {
        permanent_[dialogClass] = dialog;
    }
    // The password dialog that lives for the whole run.
    void setPasswordAsker(PasswordAsker asker) { password_ = std::move(asker); }

    void message(const QString& text, const QString& caption, MessageKind kind) override;
    bool question(const QString& text, const QString& caption) override;
    std::optional<QString> prompt(const QString& caption, const QString& label,
                                  const QString& proposed) override;
    QString password(const QString& prompt) override;
    std::optional<QString> openFileName(const QString& caption, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& caption, const QString& filter,
                                        const QString& proposed) override;
    std::optional<uint32_t> chooseColor(std::optional<uint32_t> initial) override;
    void runDialog(const QString& dialogClass, DialogValues& values) override;
    void openDocument(const QString& target) override;

  private:
    QPointer<QWidget> parent_;
    std::map<QString, DialogFactory> factories_;
    std::map<QString, QPointer<QDialog>> permanent_;
    PasswordAsker password_;
};

}  // namespace velmara
