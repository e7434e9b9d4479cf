// velmara-screenshot OUTPUT_FOLDER
// Starts the main window on a fresh copy of the sample data (offscreen when
// no display is set) and writes a PNG of every page into OUTPUT_FOLDER.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "app/page_change.h"
#include "app/session.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "common/clock.h"
#include "common/dialog_values.h"
#include "common/silent_interaction.h"
#include "common/ui/qt_interaction.h"
#include "store/sample_data.h"

using namespace velmara;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: velmara-screenshot OUTPUT_FOLDER\n";
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    QTemporaryDir home;
    const QString programPath = home.path() + QLatin1Char('/');
    if (!createDataFolder(programPath + QStringLiteral("base/"))) return 1;

    Database db(programPath + QStringLiteral("base/"));
    SystemClock clock;
    SilentInteraction ui;
    DialogValues values;
    Session session(db, clock, ui, values, programPath);
    session.isFRun = true;
    TMainForm form(session);
    form.resize(1312, 746);
    form.show();
    form.deferredStart();
    for (int i = 1; i <= 9; ++i) {
        form.LeftPanelClick(i);
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/page-%2-%3.png")
                                 .arg(out)
                                 .arg(i)
                                 .arg(pageName(static_cast<PageId>(i)));
        form.grab().save(file);
        QTextStream(stdout) << file << "\n";
    }
    form.LeftPanelClick(1);
    QApplication::processEvents();
    form.grab().save(out + QStringLiteral("/main-window.png"));
    return 0;
}
