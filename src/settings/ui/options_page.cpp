// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/options_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/backup.h"
#include "backup/restore.h"
#include "backup/ui/copies_list.h"
#include "common/clock.h"
#include "common/files.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "users/users.h"

namespace velmara {

namespace {

// Binds a checkbox to an Options field through a reference, so `value` must outlive the widget.
// Each toggle stores the new state and then calls `changed`.
QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool& value,
                 const QString& hint, std::function<void()> changed) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    // The initial state is set before the connect below, so building the page does not fire a
    // save.
    c->setChecked(value);
    setHint(c, hint);
    QObject::connect(c, &QCheckBox::toggled, parent, [&value, changed](bool on) {
        value = on;
        changed();
    });
    return c;
}

// Writes back only when editing finishes (Enter or focus loss), and only if the text differs from
// the stored value, so tabbing through a field saves nothing. With `secret`, the input is masked.
QLineEdit* edit(QWidget* parent, const char* name, QString& value, std::function<void()> changed,
                bool secret = false) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(QLatin1String(name));
    if (secret) e->setEchoMode(QLineEdit::Password);
    QObject::connect(e, &QLineEdit::editingFinished, parent, [e, &value, changed] {
        if (value == e->text()) return;
        value = e->text();
        changed();
    });
    return e;
}

}  // namespace

// Only stores the services. The widgets are built in started(), and until then `loading_` stays
// true.
OptionsPage::OptionsPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsOptions"), parent),
      db_(s.db),
      ui_(s.ui),
      formats_(s.formats),
      clock_(s.clock),
      options_(s.options),
      programPath_(s.programPath),
      notifier_(s.optionsNotifier),
      runHelp_(s.runHelp),
      restart_(s.restart) {}

// Builds every group and wires each control to `options_`. While this runs, `loading_` is true, so
// any signal fired during construction makes `changed` return without saving. Saving starts only
// at the end.
void OptionsPage::started() {
    Options& o = options_;
    // Copied into every control's handler; it captures `this`, so the handlers live no longer than
    // the page.
    auto onChange = [this] { changed(); };
    auto* inner = new QWidget(this);
    auto* grid = new QGridLayout(inner);

    auto* general = new QGroupBox(QStringLiteral("Общие"), inner);
    auto* gl = new QFormLayout(general);
    gl->addRow(check(
        general, "cbSaveFilters",
        QStringLiteral("Запоминать фильтры списков, выбранный месяц и размер окна"),
        o.cbSaveFilters,
        QStringLiteral("Фильтры|Между запусками сохраняются фильтры списков, месяцы и размер окна"),
        onChange));
    gl->addRow(check(
        general, "cbNoTableColor",
        QStringLiteral("Списки без цветов категорий (чередование строк)"), o.cbNoTableColor,
        QStringLiteral("Без цветов|Строки списков не окрашиваются в цвета категорий"), onChange));
    gl->addRow(check(
        general, "cbShowTrue", QStringLiteral("Показывать напоминания при запуске"), o.cbShowTrue,
        QStringLiteral("Напоминания|Показывать при запуске напоминания, срок которых наступил"),
        onChange));
    gl->addRow(check(general, "cbRepSave", QStringLiteral("Запоминать выбранный отчет"),
                     o.cbRepSave,
                     QStringLiteral("Отчет|Запоминать выбранный отчет между запусками"), onChange));
    gl->addRow(QStringLiteral("Основная валюта:"), edit(general, "eValName", o.eValName, onChange));
    gl->addRow(QStringLiteral("Обозначение в суммах:"), edit(general, "eVal", o.eVal, onChange));

    auto* security = new QGroupBox(QStringLiteral("Пароль"), inner);
    auto* sl = new QVBoxLayout(security);
    cbInPWD_ = new QCheckBox(QStringLiteral("Запрашивать пароль при запуске программы"), security);
    cbInPWD_->setObjectName(QStringLiteral("cbInPWD"));
    cbInPWD_->setChecked(o.cbInPWD);
    setHint(cbInPWD_,
            QStringLiteral(
                "Пароль|При включении задается пароль, который программа спросит при запуске"));
    // Uses `clicked` rather than `toggled`: `clicked` fires only on a user click, so the
    // setChecked below does not re-enter this handler.
    connect(cbInPWD_, &QCheckBox::clicked, this, [this](bool on) {
        if (loading_) return;
        // `state` starts false. If the call inside `guarded` never assigns it, the option and the
        // box both end up off.
        bool state = false;
        guarded([&] { state = switchStartPassword(ui_, options_, on); }, this);
        options_.cbInPWD = state;
        // The box shows what switchStartPassword returned, not what was clicked. For example, a
        // click that turns it on but returns false leaves the box unchecked.
        cbInPWD_->setChecked(state);
        changed();
    });
    sl->addWidget(cbInPWD_);

    auto* copies = new QGroupBox(QStringLiteral("Резервные копии"), inner);
    auto* cl = new QGridLayout(copies);
    cl->addWidget(
        check(copies, "cbRCopy", QStringLiteral("Делать резервную копию данных при запуске"),
              o.cbRCopy, QStringLiteral("Резервные копии|Копировать папку с данными в папку RCopy"),
              onChange),
        0, 0, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("Не чаще чем раз в (дней):"), copies), 1, 0);
    auto* days = new QSpinBox(copies);
    days->setObjectName(QStringLiteral("seRCopy"));
    // The days value is limited to 0–365 before the stored value is applied.
    days->setRange(0, 365);
    days->setValue(o.seRCopy);
    // `valueChanged` fires for each step of the spin box, so every step writes the options.
    connect(days, &QSpinBox::valueChanged, this, [this](int v) {
        options_.seRCopy = v;
        changed();
    });
    cl->addWidget(days, 1, 1);
    auto* copyNow = new QToolButton(copies);
    copyNow->setObjectName(QStringLiteral("SpeedButton44"));
    copyNow->setText(QStringLiteral("Сделать копию сейчас"));
    setHint(copyNow, QStringLiteral("Резервная копия|Сделать резервную копию данных сейчас"));
    connect(copyNow, &QToolButton::clicked, this, [this] {
        // `true` is passed as the last argument of RunRCopy for this button; the scheduled copy at
        // start-up is a separate path.
        guarded([&] { RunRCopy(db_, ui_, options_, clock_.today(), programPath_, true); }, this);
        // The list is re-read from disk whether or not the copy succeeded, and `changed` then
        // saves the options even though no control changed.
        copies_->setCopies(listBackupCopies(programPath_));
        changed();
    });
    auto* openDir = new QToolButton(copies);
    openDir->setObjectName(QStringLiteral("spRCopyDirOpen"));
    openDir->setText(QStringLiteral("Открыть папку копий"));
    setHint(openDir, QStringLiteral("Папка копий|Открыть папку с резервными копиями"));
    connect(openDir, &QToolButton::clicked, this, [this] {
        // The folder path is a plain concatenation, so `programPath_` must already end with a
        // separator.
        guarded([&] { ui_.openDocument(programPath_ + QStringLiteral("RCopy")); }, this);
    });
    cl->addWidget(copyNow, 2, 0);
    cl->addWidget(openDir, 2, 1);
    copies_ = new BackupCopiesList(copies);
    copies_->setMinimumHeight(120);
    copies_->setCopies(listBackupCopies(programPath_));
    setHint(copies_, QStringLiteral("Резервные копии|Копии данных в папке RCopy: дата, размер и "
                                    "назначение копии"));
    cl->addWidget(copies_, 3, 0, 1, 3);
    auto* restore = new QToolButton(copies);
    restore->setObjectName(QStringLiteral("bRestoreRCopy"));
    restore->setText(QStringLiteral("Восстановить из копии…"));
    setHint(restore, QStringLiteral("Восстановление|Заменить данные программы данными выбранной "
                                    "копии (копия проверяется, текущие данные сохраняются)"));
    connect(restore, &QToolButton::clicked, this, [this] { restoreChosenCopy(); });
    cl->addWidget(restore, 4, 0);

    auto* update = new QGroupBox(QStringLiteral("Обновления"), inner);
    update->setObjectName(QStringLiteral("gbUpdate"));  // the update part adds its buttons here
    auto* ul = new QVBoxLayout(update);
    ul->addWidget(check(update, "cbCheckUpdate",
                        QStringLiteral("Проверять наличие новой версии программы"), o.cbCheckUpdate,
                        QStringLiteral("Обновления|Проверять наличие новой версии при запуске"),
                        onChange));

    auto* mail = new QGroupBox(QStringLiteral("Почтовый ящик для выписок"), inner);
    auto* ml = new QFormLayout(mail);
    ml->addRow(QStringLiteral("Сервер POP3:"), edit(mail, "eHost", o.eHost, onChange));
    ml->addRow(QStringLiteral("Порт:"), edit(mail, "ePort", o.ePort, onChange));
    ml->addRow(QStringLiteral("Пользователь:"), edit(mail, "eUser", o.eUser, onChange));
    // The mailbox password is masked while typed, but it is stored like the other fields.
    ml->addRow(QStringLiteral("Пароль:"), edit(mail, "ePWD", o.ePWD, onChange, true));

    // The reminder list belongs to a part above the options; the main window
    // puts it into this box.
    auto* reminders = new QGroupBox(QStringLiteral("Напоминания"), inner);
    reminders->setObjectName(QStringLiteral("gbShow"));
    new QVBoxLayout(reminders);
    reminders->setMinimumHeight(220);
    // Row 3 is the only stretching row (see setRowStretch below), so the reminder box takes any
    // extra height.
    grid->addWidget(reminders, 3, 0, 1, 2);

    grid->addWidget(general, 0, 0);
    grid->addWidget(security, 1, 0);
    grid->addWidget(update, 2, 0);
    grid->addWidget(copies, 0, 1);
    // The mail group spans rows 1–2 of column 1, opposite the password and update groups.
    grid->addWidget(mail, 1, 1, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // A scroll area lets a small window scroll the groups. `widgetResizable` lets the inner widget
    // grow with the viewport.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(helpButton(QStringLiteral("SpeedButton42"), help::Options, runHelp_, this));
    layout->addLayout(bar);
    layout->addWidget(scroll);
    // From here on, every control change is saved.
    loading_ = false;
}

void OptionsPage::restoreChosenCopy() {
    // An empty result means no copy is selected in the list.
    const QString copy = copies_->currentCopy();
    if (copy.isEmpty()) {
        ui_.message(QStringLiteral("Выберите в списке копию, из которой восстановить данные."),
                    QStringLiteral("Информация"), MessageKind::Information);
        return;
    }
    bool restored = false;
    // `restored` stays false unless restoreFromCopy completes and reports success inside
    // `guarded`.
    guarded([&] { restored = restoreFromCopy(db_, ui_, programPath_, copy, clock_.today()); },
            this);
    // The list is refreshed in either case, since a restore may add a copy of the current data.
    copies_->setCopies(listBackupCopies(programPath_));
    // The restart runs only after a successful restore, and only when a restart callback was
    // supplied.
    if (restored && restart_) restart_();
}

void OptionsPage::changed() {
    if (loading_) return;
    // All options are written together, using the current short date format. `notifyChanged` is
    // called afterwards even if the save did not complete inside `guarded`.
    guarded([&] { saveOptions(db_, options_, formats_.shortDateFormat()); }, this);
    notifier_.notifyChanged();
}

}  // namespace velmara
