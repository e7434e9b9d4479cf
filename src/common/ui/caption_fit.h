// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs as wide as their captions. A window manager shortens a caption
// that does not fit the title bar ("Погашен… кредита"), and a dialog laid
// out for its controls alone is often narrower than its caption. The
// filter widens every dialog, when it is first shown, to its caption plus
// the room the title bar takes for the icon and the buttons.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace velmara {

// The width a top-level window needs for `caption` to be shown whole.
int captionWidth(const QWidget* window, const QString& caption);

// Installed once on the application; it owns nothing.
class CaptionFit : public QObject {
  public:
    using QObject::QObject;
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace velmara
