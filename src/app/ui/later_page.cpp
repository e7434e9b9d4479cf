// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/later_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmara {

LaterPage::LaterPage(const QString& objectName, const QString& what, QWidget* parent)
    : Page(objectName, parent) {
    auto* layout = new QVBoxLayout(this);
    // The name of the part is HTML-escaped because the <h3> markup makes QLabel treat the whole
    // text as rich text.
    auto* label = new QLabel(
        QStringLiteral(
            "<h3>%1</h3><p>Этот раздел появится в одной из следующих версий программы.</p>")
            .arg(what.toHtmlEscaped()),
        this);
    label->setObjectName(QStringLiteral("lLater"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace velmara
