// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-screenshot [--help] OUTPUT_FOLDER [WIDTH]
// Starts the main window on a fresh copy of the sample data (offscreen, on a
// 1920 x 1080 screen, when no display is set) and writes a PNG of every page
// into OUTPUT_FOLDER, then of the expense entry dialog, the transfer dialog
// and the tips dialog;
// the window is WIDTH pixels wide (1312 when not given).
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include "accounts/ui/transfer_dialog.h"
#include "app/page_change.h"
#include "app/session.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "common/clock.h"
#include "common/silent_interaction.h"
#include "common/ui/qt_interaction.h"
#include "ledger/entry_requests.h"
#include "ledger/ui/expense_dialog.h"
#include "reminders/ui/tips_dialog.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"

using namespace velmara;

namespace {

// Lets the layouts settle: a row that gives up its scroll bar asks for a new
// layout while the previous one is being applied.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The sample data hold no credits and no loans; the pictures of the page
// "Кредит/Долги" show a credit with its repayments, a debt and a loan.
void addExampleCredits(Database& db, QDate today) {
    Database::Operation op(db);
    createRecord(op, TableId::Credit,
                 {{F::Credit::Name, QStringLiteral("Долг брату")},
                  {F::Credit::UserPoint, 1},
                  {F::Credit::IsCredit, false},
                  {F::Credit::DolgSum, Money::fromUnits(15000)},
                  {F::Credit::Date, today.addMonths(-1)},
                  {F::Credit::DateStart, today.addMonths(2)},
                  {F::Credit::DateDolg, today.addMonths(2)},
                  {F::Credit::Disabled, false}});
    const Row credit = createRecord(op, TableId::Credit,
                                    {{F::Credit::Name, QStringLiteral("Кредит на холодильник")},
                                     {F::Credit::UserPoint, 1},
                                     {F::Credit::IsCredit, true},
                                     {F::Credit::SumStart, Money::fromUnits(5000)},
                                     {F::Credit::MonthSum, Money::fromUnits(3200)},
                                     {F::Credit::MonthCount, 10},
                                     {F::Credit::Date, today.addMonths(-2)},
                                     {F::Credit::DateStart, today.addDays(12)},
                                     {F::Credit::Disabled, false}});
    const auto code = db.tbCredit().intValue(credit, F::Credit::Code);
    for (int i = 2; i >= 1; --i) {
        createRecord(op, TableId::CrList,
                     {{F::CrList::CreditPoint, code.value_or(0)},
                      {F::CrList::Data, today.addMonths(-i)},
                      {F::CrList::Sum, Money::fromUnits(i == 2 ? 5000 : 3200)}});
    }
    createRecord(op, TableId::IC,
                 {{F::IC::UserPoint, 1},
                  {F::IC::Name, QStringLiteral("Сосед Петр")},
                  {F::IC::Date, today.addDays(-20)},
                  {F::IC::Date2, today.addDays(10)},
                  {F::IC::Info, QStringLiteral("На ремонт машины")},
                  {F::IC::Sum, Money::fromUnits(4000)}});
    op.commit();
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform's own screen (800 x 800) is smaller than the
    // window, which would shrink it to fit.
    QTemporaryDir screenDir;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = screenDir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920,)"
                    R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Starts Velmara's main window on a fresh copy of the sample data and writes a PNG\n"
        "of every page and of three dialogs into OUTPUT_FOLDER.");
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("OUTPUT_FOLDER", "Where the pictures go (made when missing).");
    parser.addPositionalArgument("WIDTH", "The window's width in pixels (1312 when not given).",
                                 "[WIDTH]");
    const bool parsed = parser.parse(app.arguments());
    if (parsed && parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    bool widthOk = true;
    const int width = args.size() > 1 ? args[1].toInt(&widthOk) : 1312;
    QString problem;
    if (!parsed) {
        problem = parser.errorText();
    } else if (args.isEmpty()) {
        problem = QStringLiteral("no OUTPUT_FOLDER given");
    } else if (args.size() > 2) {
        problem = QStringLiteral("unexpected argument \"%1\"").arg(args[2]);
    } else if (!widthOk || width < 400 || width > 8000) {
        problem = QStringLiteral("WIDTH \"%1\" is no width from 400 to 8000 pixels").arg(args[1]);
    }
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "velmara-screenshot: " << problem
                            << "\nusage: velmara-screenshot [--help] OUTPUT_FOLDER [WIDTH]\n";
        return 2;
    }
    const QString out = args[0];
    QDir().mkpath(out);
    QTemporaryDir home;
    const QString programPath = home.path() + QLatin1Char('/');
    if (!createDataFolder(programPath + QStringLiteral("base/"))) return 1;

    Database db(programPath + QStringLiteral("base/"));
    SystemClock clock;
    SilentInteraction ui;
    Session session(db, clock, ui, programPath);
    session.isFRun = true;
    TMainForm form(session);
    form.show();
    // No taller than the screen it is shown on (a laptop's 720 lines).
    const QScreen* screen = form.screen();
    const int height = screen ? std::min(746, screen->availableGeometry().height()) : 746;
    form.resize(width, height);
    form.deferredStart();
    addExampleCredits(db, clock.today());
    for (int i = 1; i <= 9; ++i) {
        form.LeftPanelClick(i);
        settle();
        const QString file = QStringLiteral("%1/page-%2-%3.png")
                                 .arg(out)
                                 .arg(i)
                                 .arg(pageName(static_cast<PageId>(i)));
        form.grab().save(file);
        QTextStream(stdout) << file << "\n";
    }
    form.LeftPanelClick(1);
    settle();
    form.grab().save(out + QStringLiteral("/main-window.png"));
    // The expense entry dialog as "Добавить" opens it, the transfer dialog
    // and the tips dialog.
    {
        ExpenseEntryRequest request;
        request.DlgUser = 1;
        TfmSelOutData dialog(db, ui, request, session.formats, clock, &form);
        dialog.show();
        settle();
        dialog.grab().save(out + QStringLiteral("/dialog-TfmSelOutData.png"));
        TfmCountOff transfer(db, ui, TransferRequest{}, session.formats, &form);
        transfer.show();
        settle();
        transfer.grab().save(out + QStringLiteral("/dialog-TfmCountOff.png"));
        transfer.hide();
        TdlgSovet tips(db, ui, session.options, &form);
        tips.show();
        settle();
        tips.grab().save(out + QStringLiteral("/dialog-TdlgSovet.png"));
        tips.hide();
    }
    return 0;
}
