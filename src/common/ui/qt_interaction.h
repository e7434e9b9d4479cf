// SPDX-License-Identifier: GPL-3.0-or-later
// The program's way of asking the person: Qt message boxes, prompts, file
// and colour dialogs, the password dialog, and the modal dialogs of the
// program, each opened through the launcher: hourglass while the dialog is
// made, then shown modally, then destroyed.
//
// Each part registers the dialogs it owns, one per request type; run() of a
// request nobody registered tells the person the window is not available
// and counts as cancelled.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "common/interaction.h"

namespace velmara {

class QtInteraction : public UserInteraction {
  public:
    using PasswordAsker = std::function<QString(const QString& prompt)>;

    // The window that owns the dialogs (the main window, once it exists).
    void setParentWindow(QWidget* w) { parent_ = w; }

    // Registers how the dialog answering `Request` is made:
    // `make(const Request&, QWidget* parent)` returns a std::unique_ptr to a
    // QDialog whose `answer()` gives the std::optional<Request::Result> it
    // holds once closed.
    template <class Request, class Make>
    void registerDialog(Make make) {
        runners_[typeid(Request)] = [this, make = std::move(make)](const std::any& held) {
            const Request& request = std::any_cast<const Request&>(held);
            auto dialog = madeWithHourglass([&] { return make(request, parent_.data()); });
            dialog->exec();
            auto answer = dialog->answer();
            return answer ? std::any(std::move(*answer)) : std::any();
        };
    }
    // A dialog that lives for the whole run (the tips): shown modally, kept;
    // it always answers with an empty result.
    template <class Request>
    void registerPermanent(QDialog* dialog) {
        QPointer<QDialog> kept(dialog);
        runners_[typeid(Request)] = [kept](const std::any&) {
            if (!kept) return std::any();
            kept->exec();
            return std::any(typename Request::Result{});
        };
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
    void openDocument(const QString& target) override;
    void progress(const QString& caption, qint64 done, qint64 total) override;

  protected:
    std::any runDialog(const DialogCall& call) override;

  private:
    // Calls `make` with the hourglass shown, also when it throws.
    template <class Make>
    static auto madeWithHourglass(Make make) {
        HourGlass busy;
        return make();
    }
    class HourGlass {
      public:
        HourGlass();
        ~HourGlass();
        HourGlass(const HourGlass&) = delete;
        HourGlass& operator=(const HourGlass&) = delete;
    };

    QPointer<QWidget> parent_;
    std::unique_ptr<QProgressDialog> progress_;
    std::map<std::type_index, std::function<std::any(const std::any&)>> runners_;
    PasswordAsker password_;
};

}  // namespace velmara
