// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/caption_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmara {

namespace {
// The title bar's icon, its three buttons and the margins around them, on
// the common window managers at the standard scale.
constexpr int kTitleBarRoom = 170;
constexpr const char* kFitted = "velmaraCaptionFitted";
}  // namespace

int captionWidth(const QWidget* window, const QString& caption) {
    // Title bars draw their text bold in the system font, at least as large.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (window) font.setPointSizeF(std::max(font.pointSizeF(), window->font().pointSizeF()));
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarRoom;
}

void CaptionFit::install() {
    static CaptionFit* fit = nullptr;
    if (fit) return;
    fit = new CaptionFit(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(fit);
}

bool CaptionFit::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, e);
    auto* dialog = qobject_cast<QDialog*>(watched);
    // A message box widens itself to its caption.
    if (!dialog || !dialog->isWindow() || qobject_cast<QMessageBox*>(dialog) ||
        dialog->windowTitle().isEmpty() || dialog->property(kFitted).toBool())
        return QObject::eventFilter(watched, e);
    dialog->setProperty(kFitted, true);
    int wanted = captionWidth(dialog, dialog->windowTitle());
    if (const QScreen* s = dialog->screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    if (dialog->width() >= wanted) return QObject::eventFilter(watched, e);
    if (QLayout* l = dialog->layout()) {
        // A strut in the layout holds for dialogs whose layout fixes their
        // size as well as for the others.
        const QMargins m = l->contentsMargins();
        l->addItem(new QSpacerItem(wanted - m.left() - m.right(), 0, QSizePolicy::Fixed,
                                   QSizePolicy::Minimum));
        l->activate();
    } else {
        dialog->setMinimumWidth(wanted);
    }
    if (dialog->width() < wanted) dialog->resize(wanted, dialog->height());
    return QObject::eventFilter(watched, e);
}

}  // namespace velmara
