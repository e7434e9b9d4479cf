// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/qt_interaction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "common/ui/colors.h"

namespace velmara {

// Override cursors stack in Qt, so each HourGlass made must be matched by one destroyed.
QtInteraction::HourGlass::HourGlass() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

QtInteraction::HourGlass::~HourGlass() {
    QApplication::restoreOverrideCursor();
}

// Error and Critical share the critical icon, Plain has none, and every other kind shows the
// information icon.
void QtInteraction::message(const QString& text, const QString& caption, MessageKind kind) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Warning) icon = QMessageBox::Warning;
    if (kind == MessageKind::Error || kind == MessageKind::Critical) icon = QMessageBox::Critical;
    if (kind == MessageKind::Plain) icon = QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

bool QtInteraction::question(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setObjectName(QStringLiteral("questionBox"));
    // The buttons are relabelled in Russian, and No is the default, so Enter declines.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtInteraction::prompt(const QString& caption, const QString& label,
                                             const QString& proposed) {
    QInputDialog d(parent_);
    d.setObjectName(QStringLiteral("promptDialog"));
    d.setWindowTitle(caption);
    d.setLabelText(label);
    d.setTextValue(proposed);
    d.setOkButtonText(QStringLiteral("ОК"));
    d.setCancelButtonText(QStringLiteral("Отмена"));
    // Cancel gives nullopt, while an accepted empty field gives an empty string, so callers can
    // tell the two apart.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue();
}

QString QtInteraction::password(const QString& prompt) {
    // Without an asker set, the answer is an empty string.
    return password_ ? password_(prompt) : QString();
}

std::optional<QString> QtInteraction::openFileName(const QString& caption, const QString& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_, caption, QString(), filter);
    // The file dialog returns an empty string when cancelled, which becomes nullopt.
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QString> QtInteraction::saveFileName(const QString& caption, const QString& filter,
                                                   const QString& proposed) {
    const QString f = QFileDialog::getSaveFileName(parent_, caption, proposed, filter);
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<uint32_t> QtInteraction::chooseColor(std::optional<uint32_t> initial) {
    // Without an initial colour the dialog starts on white; an invalid colour back means
    // cancelled.
    const QColor start = initial ? toQColor(*initial) : QColor(Qt::white);
    const QColor c = QColorDialog::getColor(start, parent_, QStringLiteral("Цвет"));
    if (!c.isValid()) return std::nullopt;
    return fromQColor(c);
}

std::any QtInteraction::runDialog(const DialogCall& call) {
    auto it = runners_.find(call.type);
    // A request type that nobody registered shows an error naming its dialog class and returns an
    // empty any, which callers read as cancelled.
    if (it == runners_.end()) {
        message(QStringLiteral("Окно \"%1\" недоступно в этой версии программы.")
                    .arg(QLatin1String(call.dialogClass)),
                QStringLiteral("Ошибка"), MessageKind::Error);
        return {};
    }
    return it->second(call.request);
}

void QtInteraction::openDocument(const QString& target) {
    // An existing path opens as a local file; any other text is taken as a URL.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    QDesktopServices::openUrl(url);
}

void QtInteraction::progress(const QString& caption, qint64 done, qint64 total) {
    // A total of zero or less, or done reaching total, closes the dialog; the next call makes a
    // new one.
    if (total <= 0 || done >= total) {
        progress_.reset();
        return;
    }
    if (!progress_) {
        // Kept on a fixed 0..1000 scale with no cancel button; it appears only after a second and
        // stays until reset here, since auto close and reset are off.
        progress_ = std::make_unique<QProgressDialog>(caption, QString(), 0, 1000, parent_.data());
        progress_->setObjectName(QStringLiteral("pbProgress"));
        progress_->setWindowTitle(caption);
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setCancelButton(nullptr);
        progress_->setMinimumDuration(1000);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    // Multiplying before dividing keeps the fraction: 3 done of 8 sets 375.
    progress_->setValue(static_cast<int>(done * 1000 / total));
}

}  // namespace velmara
