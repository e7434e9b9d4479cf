// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_arguments.h"

#include "common/build_info.h"

namespace velmara {

// Shared by velmara and velmara-cli; only the name on the first line differs.
QString versionText(const QString& program) {
    return QStringLiteral(
               "%1 %2\n"
               "Лицензия GPL-3.0-or-later: GNU GPL версии 3 или более поздней\n"
               "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
               "Это свободная программа: ее можно изменять и распространять.\n"
               "Она предоставляется без гарантий в пределах, допускаемых законом.\n")
        .arg(program, QStringLiteral(VELMARA_VERSION));
}

QString programUsage() {
    return QStringLiteral(
        "Использование: velmara [--help | --version]\n"
        "Велмара - учет личных финансов. Открывает окно программы над ее папкой\n"
        "данных (папка base/ в папке программы).\n"
        "\n"
        "Параметры:\n"
        "  -h, --help   эта справка.\n"
        "  --version    версия программы.\n"
        "Собственные параметры Qt (-platform, -style, ...) действуют как обычно.\n"
        "\n"
        "Папка программы - VELMARA_HOME, если переменная задана, иначе папка\n"
        "исполняемого файла. Установленная программа (команда velmara) держит\n"
        "данные в ${XDG_DATA_HOME:-~/.local/share}/velmara.\n"
        "Отчеты и выгрузки из командной строки: velmara-cli --help.\n");
}

std::optional<ProgramAnswer> answerInfoOption(const QStringList& args) {
    // Every argument is scanned, so either option counts anywhere on the line. The first one met
    // wins: "--version --help" gives the version. Both answers have status 0 and print only to
    // standard output.
    for (const QString& a : args) {
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h"))
            return ProgramAnswer{0, programUsage(), {}};
        if (a == QStringLiteral("--version"))
            return ProgramAnswer{0, versionText(QStringLiteral("velmara")), {}};
    }
    return std::nullopt;
}

// Only the first leftover argument is named. For example, left = {"-x", "y"} gives status 2,
// nothing on standard output, and the message about "-x" on standard error.
std::optional<ProgramAnswer> refuseArguments(const QStringList& left) {
    if (left.isEmpty()) return std::nullopt;
    return ProgramAnswer{2,
                         {},
                         QStringLiteral("velmara: неизвестный параметр \"%1\".\n"
                                        "Подробнее: velmara --help\n")
                             .arg(left.front())};
}

}  // namespace velmara
