#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a scratch folder as a package does (DESTDIR, prefix
# /usr) and checks the installation as a packager and a person would: every
# file in its place, the help pages where the installed program looks, icons
# of the sizes their folders say, one version everywhere, the desktop entry,
# metainfo and manual pages valid, and the launcher keeping the data in the
# person's own folder.
#
#   check_install.sh BUILD_DIR VERSION APP_ID SHARE_FROM_PROGRAM WORK_DIR
set -u
build=$1 version=$2 appid=$3 share_from_program=$4 work=$5

status=0
fail() {
    echo "check_install: $*" >&2
    status=1
}
need() {
    command -v "$1" >/dev/null 2>&1 || {
        echo "check_install: $1 is missing (Debian package $2; scripts/install-deps.sh installs it)" >&2
        exit 1
    }
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db

rm -rf "$work"
mkdir -p "$work"
root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi
usr=$root/usr

for f in bin/velmara bin/velmara-cli libexec/velmara/velmara \
    share/velmara/help/index.html share/velmara/help/img \
    share/applications/$appid.desktop share/metainfo/$appid.metainfo.xml \
    share/icons/hicolor/scalable/apps/$appid.svg \
    share/man/man1/velmara.1.gz share/man/man1/velmara-cli.1.gz \
    share/man/ru/man1/velmara.1.gz share/man/ru/man1/velmara-cli.1.gz \
    share/doc/velmara/copyright share/doc/velmara/changelog.gz share/doc/velmara/README.md \
    share/doc/velmara/docs/main-window.png; do
    [ -e "$usr/$f" ] || fail "missing /usr/$f"
done
# libexec holds the program alone; what is not architecture-dependent is in share.
[ "$(ls "$usr/libexec/velmara")" = velmara ] ||
    fail "/usr/libexec/velmara holds more than the program: $(ls "$usr/libexec/velmara" | tr '\n' ' ')"
# The place the installed program looks for its help pages.
[ -f "$usr/libexec/velmara/$share_from_program/help/index.html" ] ||
    fail "the program looks for its help in libexec/velmara/$share_from_program/help, where there is none"

# Every PNG of the icon theme is of the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$appid.png
    if [ ! -f "$png" ]; then
        fail "missing icon $size x $size"
        continue
    fi
    # The PNG header: width and height as big-endian numbers from byte 16.
    set -- $(od -An -tu1 -j16 -N8 "$png")
    w=$((($1 << 24) + ($2 << 16) + ($3 << 8) + $4))
    h=$((($5 << 24) + ($6 << 16) + ($7 << 8) + $8))
    [ "$w x $h" = "$size x $size" ] || fail "icon ${size}x${size} is $w x $h"
done

# One version: both programs (without a display), the metainfo's newest
# release, the changelog's newest entry and the manual pages.
gui=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$usr/bin/velmara" --version | head -n 1)
[ "$gui" = "velmara $version" ] || fail "velmara --version says '$gui', not 'velmara $version'"
cli=$("$usr/bin/velmara-cli" --version | head -n 1)
[ "$cli" = "velmara-cli $version" ] || fail "velmara-cli --version says '$cli'"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$usr/share/metainfo/$appid.metainfo.xml" | head -n 1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', not $version"
entry=$(zcat "$usr/share/doc/velmara/changelog.gz" | head -n 1)
case "$entry" in
"velmara ($version) "*) ;;
*) fail "the changelog's newest entry is '$entry', not version $version" ;;
esac
for page in "$usr"/share/man/man1/*.1.gz "$usr"/share/man/ru/man1/*.1.gz; do
    zcat "$page" | grep -q "^\.TH .* \"[^\"]* $version\"" || fail "$page does not name version $version"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done

desktop-file-validate "$usr/share/applications/$appid.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/$appid.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    {
        cat "$work/appstream.log" >&2
        fail "appstreamcli validate"
    }
grep -q "^Exec=velmara$" "$usr/share/applications/$appid.desktop" || fail "the desktop entry does not start velmara"
grep -q "^Icon=$appid$" "$usr/share/applications/$appid.desktop" || fail "the desktop entry does not show the icon $appid"

# The launcher: the data in $XDG_DATA_HOME/velmara, or in VELMARA_HOME when
# the person sets it. Waits for the data folder, then ends the program.
started_in() {
    folder=$1
    shift
    env -u VELMARA_HOME -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen "$@" "$usr/bin/velmara" \
        >"$work/run.log" 2>&1 &
    pid=$!
    i=0
    while [ $i -lt 150 ] && [ ! -f "$folder/base/outlist.adb" ]; do
        sleep 0.1
        i=$((i + 1))
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -f "$folder/base/outlist.adb" ]
}
mkdir -p "$work/home"
started_in "$work/xdg/velmara" env XDG_DATA_HOME="$work/xdg" ||
    fail "the installed program did not make its data in \$XDG_DATA_HOME/velmara: $(cat "$work/run.log")"
started_in "$work/home/.local/share/velmara" env ||
    fail "the installed program did not make its data in ~/.local/share/velmara: $(cat "$work/run.log")"
started_in "$work/own" env VELMARA_HOME="$work/own" ||
    fail "the installed program did not keep its data in VELMARA_HOME: $(cat "$work/run.log")"

[ $status -eq 0 ] && echo "check_install: the installation is sound"
exit $status
