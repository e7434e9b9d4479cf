// SPDX-License-Identifier: GPL-3.0-or-later
// The help button of a section of a page (hint "Справка по данному разделу"):
// it opens that section's help page on the page "Справка" of the main window.
#pragma once

#include <QString>

#include <functional>

class QToolButton;
class QWidget;

namespace velmara {

// `runHelp` is the main window's RunHelp as the page was given it
// (PageServices::runHelp); with none, as in a page shown on its own, the
// button stays disabled. `hlpIndex` is one of the numbers of
// common/help_topics.h.
QToolButton* helpButton(const QString& objectName, int hlpIndex,
                        const std::function<void(int)>& runHelp, QWidget* parent);

}  // namespace velmara
