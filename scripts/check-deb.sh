#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package of a build folder and tries it as a person would:
# installs it on this machine with apt-get, runs the installed programs on a
# fresh home, validates the installed desktop entry and metainfo, reads a
# manual page, runs lintian (its errors fail, the rest is shown) and removes
# the package again. Run as root (apt-get):
#
#   sh scripts/check-deb.sh BUILD_DIR
set -eu
build=${1:?usage: sh scripts/check-deb.sh BUILD_DIR}
if [ "$(id -u)" -ne 0 ]; then
    echo "check-deb.sh: run as root (apt-get needs it)" >&2
    exit 1
fi
build=$(readlink -f "$build")
appid=ru.velmara.Velmara

rm -f "$build"/velmara_*.deb
(cd "$build" && cpack -G DEB)
set -- "$build"/velmara_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || {
    echo "check-deb.sh: cpack made no single velmara_*.deb in $build" >&2
    exit 1
}
deb=$1
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Installed-Size

home=$(mktemp -d)
cleanup() {
    apt-get remove -y -q --purge velmara >/dev/null 2>&1 || true
    rm -rf "$home"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
# A package left by an earlier run of the same version would not be replaced.
apt-get remove -y -q --purge velmara >/dev/null 2>&1 || true
apt-get install -y -q "$deb"

# The installed programs on a fresh home, as a person starts them.
fresh() {
    env -u VELMARA_HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$@"
}
echo "== velmara-cli --version"
fresh velmara-cli --version
echo "== velmara-cli reports"
fresh velmara-cli reports
echo "== velmara --version"
fresh velmara --version
echo "== velmara on a fresh home"
# Started by env itself (not through the function), so that $! is the
# program and the kill below ends it.
env -u VELMARA_HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
    QT_QPA_PLATFORM=offscreen velmara >"$home/run.log" 2>&1 &
pid=$!
i=0
while [ $i -lt 200 ] && [ ! -f "$home/.local/share/velmara/base/outlist.adb" ]; do
    sleep 0.1
    i=$((i + 1))
done
sleep 1
if ! kill "$pid" 2>/dev/null; then
    cat "$home/run.log" >&2
    echo "check-deb.sh: the installed velmara ended by itself" >&2
    exit 1
fi
wait "$pid" 2>/dev/null || true
[ -f "$home/.local/share/velmara/base/outlist.adb" ] || {
    cat "$home/run.log" >&2
    echo "check-deb.sh: the installed velmara made no data folder in ~/.local/share/velmara" >&2
    exit 1
}
ls "$home/.local/share/velmara"

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate /usr/share/applications/$appid.desktop
appstreamcli validate --no-net /usr/share/metainfo/$appid.metainfo.xml
echo "== man velmara-cli"
man -w velmara-cli
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings velmara-cli 2>&1 | head -n 12

echo "== lintian"
lintian --fail-on error --display-info "$deb"
echo "check-deb.sh: the package installs, runs and passes lintian"
