// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <optional>

#include "app/program_arguments.h"
#include "common/files.h"
#include "common/formats.h"
#include "common/text_file.h"
#include "ledger/exchange_files.h"
#include "ledger/list_filters.h"
#include "ledger/statement_import.h"
#include "ledger/statement_preview.h"
#include "reports/report.h"
#include "reports/report_run.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/folder_check.h"
#include "store/history.h"
#include "store/table_view.h"

namespace velmara {

namespace {

// A command line the program cannot use; the message is for the person.
struct UsageError {
    // Written after "velmara-cli: " on the error stream, with a pointer to --help; run() turns it
    // into kCliBadUsage.
    QString message;
};

void write(QIODevice& d, const QString& text) {
    d.write(text.toUtf8());
}

// DATE as YYYY-MM-DD or DD.MM.YYYY.
QDate parseCliDate(const QString& option, const QString& text) {
    // A date must fit one of the shapes and also be a real day: "2024-02-30" fits iso, but
    // QDate::fromString gives an invalid date, which throws below; "5.3.2024" is read with
    // d.M.yyyy as 5 March.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression ru(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    QDate d;
    if (iso.match(text).hasMatch()) d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (ru.match(text).hasMatch()) d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    // Text that fits neither shape leaves d default-constructed and invalid, so it throws too.
    if (!d.isValid()) {
        throw UsageError{QStringLiteral("%1: \"%2\" не является датой. Дата пишется как "
                                        "ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.")
                             .arg(option, text)};
    }
    return d;
}

int parseInt(const QString& option, const QString& text) {
    bool ok = false;
    // Spaces around the value are dropped first, so " 7 " gives 7; "7a" or an empty value throws,
    // naming the option.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw UsageError{QStringLiteral("%1: \"%2\" не является числом.").arg(option, text)};
    return v;
}

// The options of velmara-cli: those with a value, then the switches.
struct OptionSpec {
    const char* name;  // without dashes; one letter is a short option
    // A value option gets a value name in the parser and may be given only once; a switch may not
    // take "=value".
    bool takesValue;
};
// Each entry becomes one QCommandLineOption in CommandLine; "o" and "h" are one letter and so are
// written with a single dash.
const OptionSpec kOptions[] = {
    {"home", true},    {"today", true}, {"month", true}, {"year", true},     {"from", true},
    {"to", true},      {"user", true},  {"o", true},     {"account", true},  {"all-users", false},
    {"points", false}, {"help", false}, {"h", false},    {"version", false},
};

// An option as it is written on the command line: "--month", "-o".
QString dashed(const QString& name) {
    // Example: "o" gives "-o" and "month" gives "--month".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// One command line, read by QCommandLineParser: its options by name with
// their values, and every other argument, in order, as a word.
class CommandLine {
  public:
    // The parser takes its first element as the program name, so "velmara-cli" is put in front of
    // the real arguments before parsing.
    explicit CommandLine(const QStringList& args) {
        for (const OptionSpec& o : kOptions) {
            QCommandLineOption option(QString::fromLatin1(o.name));
            if (o.takesValue) option.setValueName(QStringLiteral("value"));
            parser_.addOption(option);
        }
        // With ParseAsLongOptions a single-dash word such as "-month" is read as "--month", not as
        // the letters m, o, n and so on.
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // refuse() never returns: it always throws a UsageError.
        if (!parser_.parse(QStringList{QStringLiteral("velmara-cli")} + args)) refuse(args);
        words_ = parser_.positionalArguments();
        // The parser keeps every repeat of an option; a value option given twice, as in "--month 3
        // --month 4", is refused here so that neither value quietly wins.
        for (const OptionSpec& o : kOptions) {
            const QString name = QString::fromLatin1(o.name);
            if (o.takesValue && parser_.values(name).size() > 1) {
                throw UsageError{QStringLiteral("%1 указан больше одного раза.").arg(dashed(name))};
            }
        }
    }

    // "--help" answers for both --help and -h; any other name loses its dashes and is asked of the
    // parser as is.
    bool has(const QString& name) const {
        if (name == QStringLiteral("--help")) {
            return parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("h"));
        }
        return parser_.isSet(bare(name));
    }
    QString value(const QString& name) const { return parser_.value(bare(name)); }
    const QStringList& words() const { return words_; }
    // The options given, as written ("--month"); -h counts as --help.
    QStringList given() const {
        QStringList out;
        // optionNames lists options in the order given, repeats included, so duplicates are
        // dropped; -h is reported as "--help".
        for (const QString& name : parser_.optionNames()) {
            const QString d = name == QStringLiteral("h") ? QStringLiteral("--help") : dashed(name);
            if (!out.contains(d)) out << d;
        }
        return out;
    }

  private:
    // Every leading dash is removed: "--month" and "-month" both give "month".
    static QString bare(const QString& dashedName) {
        QString n = dashedName;
        while (n.startsWith(QLatin1Char('-')))
            n.remove(0, 1);
        return n;
    }

    // Why the parser refused the command line, in the program's words.
    [[noreturn]] void refuse(const QStringList& args) const {
        // An unknown option is reported first, written with the dashes of its length, for example
        // "--foo".
        if (const QStringList unknown = parser_.unknownOptionNames(); !unknown.isEmpty()) {
            throw UsageError{
                QStringLiteral("Неизвестный параметр \"%1\".").arg(dashed(unknown.front()))};
        }
        // Otherwise the arguments up to "--" are searched for a misplaced value: a switch given
        // "=value", as in "--points=1", or a value option that is the last argument, has no "="
        // and so has nothing after it; a lone "-" is a word, not an option.
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == QStringLiteral("--")) break;
            if (!a.startsWith(QLatin1Char('-')) || a == QStringLiteral("-")) continue;
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            const QString name = bare(eq > 0 ? a.left(eq) : a);
            for (const OptionSpec& o : kOptions) {
                if (name != QString::fromLatin1(o.name)) continue;
                if (!o.takesValue && eq > 0) {
                    throw UsageError{QStringLiteral("%1 не принимает значения.").arg(dashed(name))};
                }
                if (o.takesValue && eq < 0 && i + 1 >= args.size()) {
                    throw UsageError{QStringLiteral("После %1 нужно значение.").arg(dashed(name))};
                }
            }
        }
        // When neither case explains the failure, the parser's own message is passed on.
        throw UsageError{parser_.errorText()};
    }

    // Kept for the life of the CommandLine, because has(), value() and given() query it after
    // parsing.
    QCommandLineParser parser_;
    QStringList words_;
};

// Refuses the options that the command does not use.
void allowOnly(const CommandLine& c, const QStringList& allowed, const QString& command) {
    // given() reports options as written, so the allowed list must use the dashed form, such as
    // "--month" or "-o".
    for (const QString& option : c.given()) {
        if (!allowed.contains(option)) {
            throw UsageError{QStringLiteral("Параметр %1 не используется командой \"%2\".")
                                 .arg(option, command)};
        }
    }
}

// The data folder, loaded for reading, with what the program would take from
// its settings at start.
struct Folder {
    // Only the path is set here; nothing is read until Cli::load calls loadAllReadOnly and fills
    // options and currentUser.
    explicit Folder(const QString& home) : db(DataPath(home)) {}
    Database db;
    Options options;
    // Stays 1 unless load() finds that the settings set a current user.
    int currentUser = 1;
};

// The lowest byte is red: 0x0000FF gives "#ff0000" and 0xFF0000 gives "#0000ff"; with no value,
// "auto" is returned.
QString colorText(const std::optional<uint32_t>& bgr) {
    if (!bgr) return QStringLiteral("auto");
    const uint32_t c = *bgr;
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// A report's values from the command line: the period options the report
// needs and none that it does not, then the user (--user or --all-users;
// else the user the program would start with).
class CommandLineInputs : public ReportInputs {
  public:
    // The folder is not loaded here; folder_ is called only from user(), so period errors come out
    // before the data folder is read. The title is quoted for messages such as: Отчету "X" нужен
    // год: --year Y.
    CommandLineInputs(const CommandLine& c, const ReportInfo& report,
                      std::function<Folder&()> folder)
        : c_(c), title_(QStringLiteral("\"%1\"").arg(report.title)), folder_(std::move(folder)) {}

    // A report without a period refuses any of the four period options.
    void noPeriod() override {
        if (given(u"--month") || given(u"--year") || given(u"--from") || given(u"--to"))
            refuse(QStringLiteral("не нужен период"));
    }
    // An interval option is refused first; then both --month and --year are needed, the month must
    // be 1 to 12 and the year must pass parseReportYear.
    std::optional<ReportMonth> month(const ReportParams&) override {
        if (given(u"--from") || given(u"--to"))
            refuse(QStringLiteral("нужен месяц (--month и --year), а не интервал"));
        if (!given(u"--month") || !given(u"--year"))
            refuse(QStringLiteral("нужны --month M и --year Y"));
        const int m = parseInt(QStringLiteral("--month"), c_.value(QStringLiteral("--month")));
        if (m < 1 || m > 12) {
            throw UsageError{QStringLiteral("--month: месяц должен быть числом от 1 до 12.")};
        }
        return ReportMonth{m, readYear()};
    }
    // --year alone is needed; --month, --from or --to beside it is refused.
    std::optional<int> year(const ReportParams&) override {
        if (given(u"--month") || given(u"--from") || given(u"--to"))
            refuse(QStringLiteral("нужен только год (--year Y)"));
        if (!given(u"--year")) refuse(QStringLiteral("нужен год: --year Y"));
        return readYear();
    }
    // The two dates are not compared here, so a --from later than --to gets past this step.
    std::optional<ReportInterval> interval(const ReportParams&) override {
        if (given(u"--month") || given(u"--year"))
            refuse(QStringLiteral("нужен интервал (--from и --to), а не месяц"));
        if (!given(u"--from") || !given(u"--to"))
            refuse(QStringLiteral("нужны --from DATE и --to DATE"));
        return ReportInterval{
            parseCliDate(QStringLiteral("--from"), c_.value(QStringLiteral("--from"))),
            parseCliDate(QStringLiteral("--to"), c_.value(QStringLiteral("--to")))};
    }
    // --user and --all-users together are refused. A given --user code must exist in tbUsers,
    // which loads the folder; without --user the code falls back to the folder's current user, and
    // so it does with --all-users as well.
    std::optional<ReportUser> user(const ReportParams&) override {
        if (given(u"--user") && given(u"--all-users")) {
            throw UsageError{QStringLiteral("Укажите либо --user, либо --all-users.")};
        }
        std::optional<int> code;
        if (given(u"--user")) {
            code = parseInt(QStringLiteral("--user"), c_.value(QStringLiteral("--user")));
        }
        Folder& f = folder_();
        if (code) {
            bool known = false;
            const Table& users = f.db.tbUsers();
            // Every row is scanned and known only ever turns true; there is no early exit.
            for (Row r : users.allRows())
                known = known || users.intValue(r, F::Users::Code) == *code;
            if (!known) throw UsageError{QStringLiteral("Нет пользователя с кодом %1.").arg(*code)};
        }
        return ReportUser{given(u"--all-users"), code.value_or(f.currentUser)};
    }

  private:
    bool given(QStringView option) const { return c_.has(option.toString()); }
    [[noreturn]] void refuse(const QString& what) const {
        throw UsageError{QStringLiteral("Отчету %1 %2.").arg(title_, what)};
    }
    int readYear() const {
        const QString text = c_.value(QStringLiteral("--year"));
        const auto y = parseReportYear(text);
        if (!y) throw UsageError{QStringLiteral("--year: ") + reportYearMessage(text)};
        return *y;
    }

    // Held by reference: the CommandLine must outlive these inputs, as it does in report(), where
    // both are locals.
    const CommandLine& c_;
    QString title_;
    // Called only by user(); in report() it loads the folder on its first call and returns the
    // same one after that.
    std::function<Folder&()> folder_;
};

class Cli {
  public:
    Cli(QIODevice& out, QIODevice& err, QString defaultHome)
        : out_(out), err_(err), defaultHome_(std::move(defaultHome)) {}

    // Parsing errors, such as an unknown or repeated option, throw before anything else; then
    // --help and --version win over any command, so "report --help" prints the usage.
    int run(const QStringList& args) {
        try {
            const CommandLine c(args);
            if (c.has(QStringLiteral("--help"))) {
                write(out_, cliUsage());
                return kCliOk;
            }
            if (c.has(QStringLiteral("--version"))) {
                write(out_, versionText(QStringLiteral("velmara-cli")));
                return kCliOk;
            }
            // A command word is needed only once --help and --version have been ruled out.
            if (c.words().isEmpty()) {
                throw UsageError{QStringLiteral(
                    "Не указана команда: reports, report, export, import-check, check или "
                    "history.")};
            }
            // --today fixes "now" at midnight of that date, otherwise the clock is read. It is
            // parsed before the command's allowOnly, so a bad date is reported even for a command
            // that does not take --today.
            now_ = c.has(QStringLiteral("--today"))
                       ? QDateTime(parseCliDate(QStringLiteral("--today"),
                                                c.value(QStringLiteral("--today"))),
                                   QTime(0, 0))
                       : QDateTime::currentDateTime();
            // --home is made absolute against the current directory and given a trailing slash;
            // home_ is set before any command runs and is used by load() and check().
            home_ = c.has(QStringLiteral("--home"))
                        ? withTrailingSlash(QDir(c.value(QStringLiteral("--home"))).absolutePath())
                        : defaultHome_;
            const QString command = c.words().front();
            if (command == QStringLiteral("reports")) return reports(c);
            if (command == QStringLiteral("report")) return report(c);
            if (command == QStringLiteral("export")) return exportList(c);
            if (command == QStringLiteral("import-check")) return importCheck(c);
            if (command == QStringLiteral("history")) return history(c);
            if (command == QStringLiteral("check")) return check(c);
            throw UsageError{QStringLiteral("Неизвестная команда \"%1\".").arg(command)};
        } catch (const UsageError& e) {
            write(
                err_,
                QStringLiteral("velmara-cli: %1\nПодробнее: velmara-cli --help\n").arg(e.message));
            return kCliBadUsage;
        } catch (const Error& e) {
            write(err_, QStringLiteral("velmara-cli: %1\n").arg(e.message()));
            return kCliFailed;
        } catch (const std::exception& e) {
            write(err_, QStringLiteral("velmara-cli: %1\n").arg(QString::fromLocal8Bit(e.what())));
            return kCliFailed;
        }
    }

  private:
    int reports(const CommandLine& c) {
        allowOnly(c, {QStringLiteral("--home"), QStringLiteral("--today")}, c.words().front());
        // Only the command word itself may follow.
        if (c.words().size() > 1) {
            throw UsageError{QStringLiteral("Лишнее слово \"%1\".").arg(c.words()[1])};
        }
        for (const ReportInfo& r : reportList())
            write(out_, r.title + QLatin1Char('\n'));
        return kCliOk;
    }

    int report(const CommandLine& c) {
        allowOnly(
            c,
            {QStringLiteral("--home"), QStringLiteral("--today"), QStringLiteral("--month"),
             QStringLiteral("--year"), QStringLiteral("--from"), QStringLiteral("--to"),
             QStringLiteral("--user"), QStringLiteral("--all-users"), QStringLiteral("--points")},
            c.words().front());
        if (c.words().size() < 2) throw UsageError{QStringLiteral("Не указано название отчета.")};
        // A title of several words must be quoted so that it arrives as the single second word; a
        // third word is refused.
        if (c.words().size() > 2) {
            throw UsageError{QStringLiteral("Лишнее слово \"%1\". Название отчета из нескольких "
                                            "слов берется в кавычки.")
                                 .arg(c.words()[2])};
        }
        const ReportInfo* info = reportByTitle(c.words()[1]);
        if (!info) {
            throw UsageError{
                QStringLiteral("Нет отчета \"%1\". Список отчетов: velmara-cli reports.")
                    .arg(c.words()[1])};
        }
        ReportParams p;
        p.now = now_;
        p.formats = Formats::fromSystem();
        // The folder is read when the user is resolved, after the period.
        std::unique_ptr<Folder> folder;
        // folder stays null until user() calls this lambda, which it always does; the result is
        // then read below for the currency and for runReport.
        CommandLineInputs inputs(c, *info, [&]() -> Folder& {
            if (!folder) folder = load();
            return *folder;
        });
        p = resolveReportInputs(*info, inputs, p).value();  // the command line gives all
        p.currency = folder->options.eVal;
        ReportResult result;
        // A ReportError is turned into a usage error, so it exits with kCliBadUsage and the
        // report's own message.
        try {
            result = runReport(folder->db, *info, p);
        } catch (const ReportError& e) {
            throw UsageError{e.message()};
        }
        // With --points each value is printed with up to 15 significant digits, so 1234.5 stays
        // "1234.5", followed by its label and colour, separated by tabs.
        if (c.has(QStringLiteral("--points"))) {
            for (const QString& t : result.titleLines)
                write(out_, t + QLatin1Char('\n'));
            for (const ChartPoint& pt : result.points) {
                write(out_, QString::number(pt.value, 'g', 15) + QLatin1Char('\t') + pt.label +
                                QLatin1Char('\t') + colorText(pt.color) + QLatin1Char('\n'));
            }
        } else {
            for (const QString& l : result.lines)
                write(out_, l + QLatin1Char('\n'));
        }
        return kCliOk;
    }

    int exportList(const CommandLine& c) {
        allowOnly(c, {QStringLiteral("--home"), QStringLiteral("--today"), QStringLiteral("-o")},
                  c.words().front());
        // Exactly two words: export and the list name.
        if (c.words().size() != 2) {
            throw UsageError{
                QStringLiteral("Укажите, что выгрузить: export expenses или export incomes.")};
        }
        Ledger ledger;
        if (c.words()[1] == QStringLiteral("expenses")) {
            ledger = Ledger::Expenses;
        } else if (c.words()[1] == QStringLiteral("incomes")) {
            ledger = Ledger::Incomes;
        } else {
            throw UsageError{
                QStringLiteral("Неизвестный список \"%1\": нужен expenses или incomes.")
                    .arg(c.words()[1])};
        }
        std::unique_ptr<Folder> folder = load();
        Folder& f = *folder;
        const Formats formats = Formats::fromSystem();
        // The list as its page shows it when the program starts: the month,
        // user and filter switches from the settings.
        TableView list(ledgerTable(f.db, ledger));
        applyListFilter(list, listFilterOf(f.options, ledger, f.currentUser));
        const QStringList lines = exportLines(f.db, formats, ledger, list.rows());
        // With no -o, or with "-o -", the lines go to standard output with CR LF endings; any
        // other path goes through writeExportFile, which is also given the data folder path, and
        // its failure ends with kCliFailed.
        if (c.has(QStringLiteral("-o")) && c.value(QStringLiteral("-o")) != QStringLiteral("-")) {
            QString error;
            const QString path = c.value(QStringLiteral("-o"));
            if (!writeExportFile(path, lines, f.db.dataPath(), &error)) throw Error(error);
        } else {
            for (const QString& l : lines)
                write(out_, l + QStringLiteral("\r\n"));
        }
        return kCliOk;
    }

    // What an import of the statement would book; nothing is written.
    int importCheck(const CommandLine& c) {
        // --today is not accepted here, unlike export and report.
        allowOnly(c, {QStringLiteral("--home"), QStringLiteral("--account")}, c.words().front());
        if (c.words().size() != 2) {
            throw UsageError{QStringLiteral("Укажите файл выписки: import-check FILE.")};
        }
        std::unique_ptr<Folder> folder = load();
        Folder& f = *folder;
        // The proposed account is taken first; a given --account replaces it only if its code is
        // among StatementPreview::accounts, else the call ends as a usage error.
        int account = StatementPreview::proposedAccount(f.db, f.currentUser);
        if (c.has(QStringLiteral("--account"))) {
            account = parseInt(QStringLiteral("--account"), c.value(QStringLiteral("--account")));
            bool known = false;
            for (const ImportAccount& a : StatementPreview::accounts(f.db))
                known = known || a.code == account;
            if (!known) {
                throw UsageError{QStringLiteral("Нет действующего счета с кодом %1.").arg(account)};
            }
        }
        // A code of 0 means there is no account to book to at all; that is a program error, not a
        // usage error.
        if (account == 0)
            throw Error(QStringLiteral("В папке данных нет ни одного действующего счета."));
        StatementSource source;
        QStringList lines;
        // Each step runs only if the one before succeeded; the check lines are built only once the
        // file has been read, and the first failure's message is thrown.
        Status s = readStatementSource(c.words()[1], &source);
        if (s) s = statementCheckLines(f.db, source, account, &lines);
        if (!s) throw Error(s.message());
        for (const QString& l : lines)
            write(out_, l + QLatin1Char('\n'));
        return kCliOk;
    }

    // Read-only: every finding on a line of its own; silent when the folder
    // is sound.
    int check(const CommandLine& c) {
        allowOnly(c, {QStringLiteral("--home")}, c.words().front());
        if (c.words().size() > 1) {
            throw UsageError{QStringLiteral("Лишнее слово \"%1\".").arg(c.words()[1])};
        }
        // No Folder is loaded: the data path goes straight to checkDataFolder, and any finding
        // makes the exit kCliFailed.
        const std::vector<CheckFinding> findings = checkDataFolder(DataPath(home_));
        for (const CheckFinding& f : findings)
            write(out_, f.line() + QLatin1Char('\n'));
        return findings.empty() ? kCliOk : kCliFailed;
    }

    // The history of operations, newest first: date and time, what, sum,
    // and whether it is undone, through tabs.
    int history(const CommandLine& c) {
        allowOnly(c, {QStringLiteral("--home")}, c.words().front());
        if (c.words().size() > 1) {
            throw UsageError{QStringLiteral("Лишнее слово \"%1\".").arg(c.words()[1])};
        }
        const std::unique_ptr<Folder> folder = load();
        // Entries are written in the order history() gives them; an entry without a sum or not
        // undone leaves its field empty, so every line has four tab-separated fields.
        for (const HistoryEntry& e : folder->db.history().entries()) {
            write(out_, e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char('\t') +
                            e.what + QLatin1Char('\t') + (e.sum ? historySum(*e.sum) : QString()) +
                            QLatin1Char('\t') +
                            (e.undone ? QStringLiteral("отменена") : QString()) +
                            QLatin1Char('\n'));
        }
        return kCliOk;
    }

    // The load is read-only; on failure the message shows the data path in the platform's
    // separators. Both pages' month and year are set to today's before OptionsSetProcess runs, and
    // currentUser changes only when the result says it was set.
    std::unique_ptr<Folder> load() {
        auto folder = std::make_unique<Folder>(home_);
        Folder& f = *folder;
        if (Status s = f.db.loadAllReadOnly(); !s) {
            throw Error(QStringLiteral("Ошибка загрузки базы данных из \"%1\": %2")
                            .arg(QDir::toNativeSeparators(f.db.dataPath()), s.message()));
        }
        const QDate today = now_.date();
        Options& o = f.options;
        o.seMonthOut = o.seMonthIn = today.month();
        o.seYearOut = o.seYearIn = today.year();
        const OptionsLoadResult r =
            OptionsSetProcess(f.db, o, false, today, Formats::fromSystem().shortDateFormat(), 1);
        if (r.currentUserSet) f.currentUser = r.currentUser;
        return folder;
    }

    QIODevice& out_;
    QIODevice& err_;
    QString defaultHome_;
    QString home_;
    QDateTime now_;
};

}  // namespace

// A new Cli for each call, so home_ and now_ never carry over from one call to the next.
int runCli(const QStringList& args, QIODevice& out, QIODevice& err, const QString& defaultHome) {
    return Cli(out, err, defaultHome).run(args);
}

// A non-empty VELMARA_HOME gives ProgramPath(); otherwise the executable's folder is used if its
// data folder exists there, else $XDG_DATA_HOME/velmara, or ~/.local/share/velmara when
// XDG_DATA_HOME is unset or empty.
QString cliDefaultHome() {
    if (!qEnvironmentVariableIsEmpty("VELMARA_HOME")) return ProgramPath();
    const QString beside = withTrailingSlash(QCoreApplication::applicationDirPath());
    if (QFileInfo(DataPath(beside)).isDir()) return beside;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return withTrailingSlash(data + QStringLiteral("/velmara"));
}

// One text, which run() writes to standard output for --help or -h before it returns kCliOk.
QString cliUsage() {
    return QStringLiteral(
        "velmara-cli - отчеты и выгрузки Велмары из командной строки.\n"
        "Только читает папку данных: ничего в ней не меняет и работает, пока\n"
        "программа открыта.\n"
        "\n"
        "Команды:\n"
        "  velmara-cli [--home DIR] [--today DATE] reports\n"
        "      названия семнадцати отчетов, по одному в строке.\n"
        "  velmara-cli [--home DIR] [--today DATE] report \"НАЗВАНИЕ\"\n"
        "              [--month M --year Y | --from DATE --to DATE | --year Y]\n"
        "              [--user CODE | --all-users] [--points]\n"
        "      строки отчета так, как их показывает страница \"Отчеты\" (UTF-8).\n"
        "      С --points - строки заголовка диаграммы, затем по строке на точку:\n"
        "      значение, подпись и цвет (#rrggbb или auto) через табуляцию.\n"
        "  velmara-cli [--home DIR] export expenses|incomes [-o FILE]\n"
        "      тот же файл, что пишет экспорт списка в программе (UTF-8, CR LF):\n"
        "      записи, которые список показывает при запуске программы.\n"
        "      Без -o (или с -o -) файл выводится на стандартный вывод. Файл в папке\n"
        "      данных, папку, канал или устройство -o не заменяет; ссылка\n"
        "      записывается только в обычный файл вне папки данных.\n"
        "  velmara-cli [--home DIR] import-check FILE [--account CODE]\n"
        "      что записал бы импорт выписки банка FILE (CSV, OFX или QIF) на счет\n"
        "      CODE (по умолчанию - счет по умолчанию текущего пользователя): по\n"
        "      строке на операцию (строка файла, дата, сумма, вид, категория,\n"
        "      состояние, описание через табуляцию) и итог. Ничего не записывает.\n"
        "  velmara-cli [--home DIR] check\n"
        "      проверка папки данных: контрольные суммы страниц и целостность\n"
        "      каждого файла таблицы, допустимость всех значений, коды записей и\n"
        "      ссылки между таблицами (записи, ссылающиеся на несуществующие\n"
        "      счета, пользователей, источники дохода, кредиты). По строке на\n"
        "      каждое найденное нарушение; ничего не выводит, если нарушений нет.\n"
        "      Остатки счетов не проверяются: данные не хранят начальный остаток,\n"
        "      а переводы и операции по кредитам меняют остатки без записей.\n"
        "  velmara-cli [--home DIR] history\n"
        "      история операций, последние сверху: дата и время, операция, сумма и\n"
        "      \"отменена\" для отмененных, через табуляцию.\n"
        "\n"
        "Параметры:\n"
        "  --home DIR      папка программы (в ней папка данных base/). По умолчанию -\n"
        "                  как ее находит программа: VELMARA_HOME, папка программы\n"
        "                  или $XDG_DATA_HOME/velmara.\n"
        "  --today DATE    считать сегодняшней эту дату (текущий и прошлый месяц,\n"
        "                  дата создания отчета).\n"
        "  --month M, --year Y\n"
        "                  месяц (1-12) и год (1800-2099) для отчетов за указанный\n"
        "                  месяц и \"Доход минус расход\"; один --year - для отчетов\n"
        "                  за год по месяцам.\n"
        "  --from DATE, --to DATE\n"
        "                  начало и конец интервала, оба дня включительно.\n"
        "  --user CODE     отчет по пользователю с этим кодом (по умолчанию - текущий\n"
        "                  пользователь, которого выбрала бы программа).\n"
        "  --all-users     отчет по всем пользователям.\n"
        "  --help, -h      эта справка.\n"
        "  --version       версия программы.\n"
        "DATE пишется как ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.\n"
        "\n"
        "Коды завершения: 0 - готово (для check: нарушений нет); 1 - папка данных\n"
        "не читается, файл не записан, выписка не читается или check нашел\n"
        "нарушения; 2 - неверная команда, название отчета, параметр или дата.\n");
}

}  // namespace velmara
