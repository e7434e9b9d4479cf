// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ui/help_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/interaction.h"
#include "common/ui/hints.h"
#include "reminders/help.h"

namespace velmara {

// setOpenExternalLinks(false) keeps the viewer from opening outside addresses itself, so with
// setOpenLinks(true) a clicked link ends up in doSetSource, which decides where it goes.
HelpBrowser::HelpBrowser(UserInteraction& ui, QWidget* parent) : QTextBrowser(parent), ui_(ui) {
    setObjectName(QStringLiteral("wbHelp"));
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

// An absolute address that is not a local file (for example http or mailto) goes to
// ui_.openDocument and is not loaded here, so the shown page and the back/forward history stay as
// they were.
void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    if (!name.isLocalFile() && !name.isRelative()) {
        ui_.openDocument(name.toString());
        return;
    }
    // A relative link such as "3.htm#dolg" is resolved against the page shown now, so the
    // existence check looks at the file the viewer would load. With nothing shown yet the name is
    // used as given.
    const QUrl resolved = source().isValid() ? source().resolved(name) : name;
    const QString path = resolved.toLocalFile();
    // An empty local path, as from a relative name with no page shown yet, skips the check and is
    // left to the base class and the search paths. Only regular files pass; a folder of that name
    // counts as missing.
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        // The page shown before stays in the history, so "Назад" leads
        // back to it.
        setHtml(QStringLiteral("<h3>Страница справки не найдена</h3>"
                               "<p>Файл <b>%1</b> отсутствует. Справка устанавливается вместе "
                               "с программой в папку <b>help</b> рядом с ней; переустановите "
                               "программу, чтобы восстановить ее.</p>")
                    .arg(path.toHtmlEscaped()));
        return;
    }
    // The base class loads the page and adds it to the history that drives backwardAvailable and
    // forwardAvailable.
    QTextBrowser::doSetSource(name, type);
}

HelpPage::HelpPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsHelp"), parent), folder_(helpFolder(s.programPath)) {
    browser_ = new HelpBrowser(s.ui, this);
    // The search paths let the viewer find relative names inside the help folder.
    browser_->setSearchPaths({folder_});

    auto tool = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        setHint(b, hint);
        return b;
    };
    auto* home = tool("sbHelpIndex", QStringLiteral("Содержание"),
                      QStringLiteral("Содержание|Открыть оглавление справки"));
    auto* back = tool("sbHelpBack", QStringLiteral("< Назад"),
                      QStringLiteral("Назад|Вернуться к предыдущей странице справки"));
    auto* forward = tool("sbHelpForward", QStringLiteral("Вперед >"),
                         QStringLiteral("Вперед|Перейти к следующей странице справки"));
    // The viewer starts with an empty history. Both buttons stay disabled until the viewer reports
    // that a step back or forward is possible.
    back->setEnabled(false);
    forward->setEnabled(false);
    // The contents button goes through showTarget, so the contents page is added to the history
    // like any other page.
    connect(home, &QToolButton::clicked, this,
            [this] { showTarget(QStringLiteral("index.html")); });
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto* bar = new QHBoxLayout;
    bar->addWidget(home);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
}

// Each entry to the page loads the contents again, in place of the page shown last.
void HelpPage::entered() {
    showTarget(QStringLiteral("index.html"));
}

void HelpPage::showHelp(int hlpIndex) {
    showTarget(helpTarget(hlpIndex));
}

// setSource runs HelpBrowser::doSetSource, so a missing target shows the not-found notice rather
// than an empty view.
void HelpPage::showTarget(const QString& target) {
    browser_->setSource(helpUrl(folder_, target));
}

}  // namespace velmara
