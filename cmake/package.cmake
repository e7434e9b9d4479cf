# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder makes
# velmara_<version>_<arch>.deb of what `cmake --install` installs, under /usr.
# The libraries it needs are found by dpkg-shlibdeps; the rest is named here.

set(CPACK_PACKAGE_NAME velmara)
set(CPACK_PACKAGE_VENDOR "Velmara developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmara developers <dev@velmara.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal finance manager for a family")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian wants stripped programs; the debug information stays in the build.
set(CPACK_STRIP_FILES ON)
# Folders of the package are 0755 whatever the umask of the machine that
# builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: Qt's window-system plugins (without them the window
# cannot open) and Qt's own Russian texts for the file, colour and print
# dialogs. The certificates serve the exchange rates and the update check
# over HTTPS, xdg-utils opens files and addresses, DejaVu has the Cyrillic
# glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, xdg-utils, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary above it and indents it as
# Debian wants (an empty line becomes " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Velmara is a desktop program in which a family keeps its money: expenses
and incomes by category, accounts in several currencies whose balances stay
right, transfers between accounts, credits, debts and loans with their
repayments, a monthly plan against the facts, seventeen reports with charts,
reminders, backup copies, the exchange rates of the Bank of Russia and
expenses sent in by e-mail.

The data stay in the person's own folder. The program speaks Russian.
velmara-cli prints the reports and exports the lists on the command line.")

set(CPACK_GENERATOR DEB)
include(CPack)
