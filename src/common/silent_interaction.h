// SPDX-License-Identifier: GPL-3.0-or-later
// An interaction that asks nobody: every question is answered No, every
// prompt and dialog is cancelled, nothing is shown. For tools and
// benchmarks that run the program's rules without a person.
#pragma once

#include "common/interaction.h"

namespace velmara {

class SilentInteraction : public UserInteraction {
  public:
    void message(const QString&, const QString&, MessageKind) override {}
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString password(const QString&) override { return QString(); }
    std::optional<QString> openFileName(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<uint32_t> chooseColor(std::optional<uint32_t>) override { return std::nullopt; }
    void openDocument(const QString&) override {}

  protected:
    std::any runDialog(const DialogCall&) override { return {}; }
};

}  // namespace velmara
