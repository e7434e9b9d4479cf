#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, testing, packaging and running
# Velmara need: rsvg-convert draws the icon's PNGs, dpkg-dev and file serve
# cpack's Debian package, desktop-file-utils, appstream, lintian and man-db
# check what it installs.
# Safe to run again: apt-get skips what is already installed.
set -e
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: run as root (apt-get needs it)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES="build-essential cmake pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite
libsqlite3-dev sqlite3 libxxhash-dev
libgtest-dev libgmock-dev googletest libbenchmark-dev
clang-format clang libclang-rt-14-dev
xvfb xauth xdg-utils openssl
fonts-dejavu-core fonts-liberation2
libcurl4-openssl-dev libgmime-3.0-dev dovecot-pop3d
libofx-dev
libgl-dev
librsvg2-bin qt6-translations-l10n qt6-qpa-plugins
dpkg-dev file desktop-file-utils appstream lintian man-db"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
fi
