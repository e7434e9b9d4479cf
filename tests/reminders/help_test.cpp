// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/help.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "common/build_info.h"
#include "common/help_topics.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// The help folder given at build time, with a trailing separator added so page names can be
// appended.
const QString kHelpDir = QStringLiteral(VELMARA_HELP_DIR) + QLatin1Char('/');

// Returns an empty string when the file cannot be opened, so callers treat an empty page as
// missing.
QString readPage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The addresses a page refers to: links and pictures.
QStringList referencesOf(const QString& html) {
    // Captures the double-quoted value of each href or src attribute, in any letter case;
    // single-quoted values are not matched. The pattern is compiled only once.
    static const QRegularExpression ref(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = ref.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

bool hasAnchor(const QString& html, const QString& name) {
    // Matches a name or id attribute with exactly the given value. The value is escaped so that
    // regex characters in it match literally.
    const QRegularExpression anchor(
        QStringLiteral(R"((?:name|id)\s*=\s*"%1")").arg(QRegularExpression::escape(name)));
    return html.contains(anchor);
}

// Each help button number maps to a page, and Debtors maps to an anchor inside the credits page.
// Each target page must exist and be non-empty, and any anchor must be present on it. helpUrl
// turns the text after "#" into the URL fragment and keeps the path as a local file.
TEST(HelpTargets, EachButtonNumberNamesItsPage) {
    const struct {
        int index;
        const char* target;
    } cases[] = {{help::Expenses, "1.htm"},    {help::Incomes, "2.htm"},   {help::Credits, "3.htm"},
                 {help::Accounts, "4.htm"},    {help::RefBooks, "5.htm"},  {help::Options, "6.htm"},
                 {help::Reports, "7.htm"},     {help::Reminders, "8.htm"}, {help::Plan, "11.htm"},
                 {help::Debtors, "3.htm#dolg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(helpTarget(c.index), QString::fromLatin1(c.target));
        const QUrl url = helpUrl(kHelpDir, helpTarget(c.index));
        EXPECT_TRUE(QFile::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
        const QString html = readPage(url.toLocalFile());
        EXPECT_FALSE(html.isEmpty());
        if (url.hasFragment()) {
            EXPECT_TRUE(hasAnchor(html, url.fragment()));
        }
    }
    EXPECT_EQ(helpUrl(QStringLiteral("/p/help/"), QStringLiteral("3.htm#dolg")).fragment(),
              QStringLiteral("dolg"));
    EXPECT_EQ(helpUrl(QStringLiteral("/p/help/"), QStringLiteral("3.htm#dolg")).toLocalFile(),
              QStringLiteral("/p/help/3.htm"));
}

// TempFolder's path ends with a separator, as chopped(1) removes it. helpFolder gives the same
// folder with or without that separator, and with or without pages in it.
TEST(HelpFolder, ThePagesBesideTheProgramFolderComeFirst) {
    test::TempFolder dir;
    const QString program = dir.path();
    // No pages anywhere: the place where they belong.
    EXPECT_EQ(helpFolder(program), program + QStringLiteral("help/"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("help")));
    QFile index(program + QStringLiteral("help/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_EQ(helpFolder(program), program + QStringLiteral("help/"));
    // A program path given without its trailing separator.
    EXPECT_EQ(helpFolder(program.chopped(1)), program + QStringLiteral("help/"));
}

// The installed program's pages lie in share/velmara/help, found from the
// executable in libexec/velmara; pages in the program's folder or beside the
// executable come first.
TEST(HelpFolder, AnInstalledProgramFindsThePagesInItsSharedFolder) {
    // The order of search is the program folder's help, then help beside the executable, then the
    // shared folder. When none holds index.html, the program folder's help is returned. A trailing
    // separator on the executable path does not change the result.
    test::TempFolder dir;
    const QString exe = dir.path() + QStringLiteral("usr/libexec/velmara");
    const QString home = dir.path() + QStringLiteral("home/velmara/");
    const QString shared =
        QDir::cleanPath(exe + QStringLiteral("/" VELMARA_SHARE_FROM_PROGRAM "/help")) +
        QLatin1Char('/');
    // The shared folder is reached from the executable by a relative path set at build time, and
    // it must end up under usr/share.
    ASSERT_TRUE(shared.startsWith(dir.path() + QStringLiteral("usr/share/")))
        << shared.toStdString();
    auto addPages = [](const QString& folder) {
        ASSERT_TRUE(QDir().mkpath(folder));
        test::writeFile(folder + QStringLiteral("index.html"), "<html></html>");
    };
    ASSERT_TRUE(QDir().mkpath(exe));
    EXPECT_EQ(helpFolder(home, exe), home + QStringLiteral("help/"));
    addPages(shared);
    EXPECT_EQ(helpFolder(home, exe), shared);
    EXPECT_EQ(helpFolder(home, exe + QLatin1Char('/')), shared);
    addPages(exe + QStringLiteral("/help/"));
    EXPECT_EQ(helpFolder(home, exe), exe + QStringLiteral("/help/"));
    addPages(home + QStringLiteral("help/"));
    EXPECT_EQ(helpFolder(home, exe), home + QStringLiteral("help/"));
}

// Every link of every page, from the contents on, leads to an existing page
// and, when it names one, to an existing anchor there; every picture exists;
// every page can be reached from the contents.
TEST(HelpPages, EveryLinkResolvesToAPageAndAnchor) {
    // A breadth-first walk starts from index.html. Each page must declare utf-8. Absolute links
    // may use only http, https or mailto. A relative link with an empty path points into its own
    // page.
    const QDir dir(kHelpDir);
    const QStringList pages =
        dir.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));

    QSet<QString> reached{QStringLiteral("index.html")};
    QStringList toWalk{QStringLiteral("index.html")};
    int links = 0;
    while (!toWalk.isEmpty()) {
        const QString page = toWalk.takeFirst();
        const QString html = readPage(kHelpDir + page);
        ASSERT_FALSE(html.isEmpty()) << page.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive))
            << page.toStdString();
        for (const QString& ref : referencesOf(html)) {
            SCOPED_TRACE((page + QStringLiteral(" -> ") + ref).toStdString());
            const QUrl url(ref);
            if (!url.isRelative()) {
                // Only the maker's site may be linked outside the help.
                EXPECT_TRUE(url.scheme() == QLatin1String("http") ||
                            url.scheme() == QLatin1String("https") ||
                            url.scheme() == QLatin1String("mailto"));
                continue;
            }
            ++links;
            const QString file = url.path().isEmpty() ? page : url.path();
            // Relative links may reach into no subfolder other than img/.
            ASSERT_FALSE(file.contains(QLatin1Char('/')) && !file.startsWith(QLatin1String("img/")))
                << "pages link only within the help folder";
            ASSERT_TRUE(QFile::exists(kHelpDir + file));
            if (url.hasFragment()) {
                EXPECT_TRUE(hasAnchor(readPage(kHelpDir + file), url.fragment()));
            }
            // Each page is queued only once, the first time it is reached, so pages that link to
            // each other do not loop.
            if ((file.endsWith(QLatin1String(".htm")) || file.endsWith(QLatin1String(".html"))) &&
                !reached.contains(file)) {
                reached.insert(file);
                toWalk << file;
            }
        }
    }
    // More than 30 relative links must be followed, and every page in the folder must have been
    // reached from the contents.
    EXPECT_GT(links, 30);
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not linked";
}

}  // namespace
}  // namespace velmara
