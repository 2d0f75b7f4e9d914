#!/usr/bin/env bash
# Installs the package built in BUILD the way a user does, checks what it put on the system and
# removes it again. Run as root, or with SUDO=sudo.
#   packaging/check-package.sh BUILD
set -euo pipefail
# grep reads each pipe to its end (no -q): a writer cut off early would fail the pipe.
build=${1:?usage: $0 BUILD}
sudo=${SUDO:-}
deb=$(ls -t "$build"/quorvel_*.deb | head -n 1)

echo "== dpkg -i $deb"
trap '$sudo dpkg --purge quorvel >/dev/null' EXIT
$sudo dpkg -i "$deb" || DEBIAN_FRONTEND=noninteractive $sudo apt-get -f install -y -qq
dpkg-query -W -f='${Status}\n' quorvel | grep -x 'install ok installed' >/dev/null
echo "Depends: $(dpkg-query -W -f='${Depends}' quorvel)"

echo "== the programs"
# Neither needs a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/quorvel --version
/usr/bin/quorvel --help | grep -- --compare-cfg >/dev/null
/usr/bin/quorvel-devsim --help >/dev/null
man -w quorvel quorvel-devsim # where man finds the pages

echo "== the journal, through the SQLite driver the package depends on"
dpkg-query -W -f='${Depends}' quorvel | grep libqt6sql6-sqlite >/dev/null
journal=$(mktemp -d)
"$build/tests/journal_writer" "$journal/journal.sqlite" 861536030196437 1 >/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    /usr/bin/quorvel --journal-export - --journal "$journal/journal.sqlite" |
    grep '"imei": "861536030196437"' >/dev/null
rm -r "$journal"

echo "== the desktop entry and its icon"
desktop-file-validate /usr/share/applications/quorvel.desktop
test -s /usr/share/icons/hicolor/scalable/apps/quorvel.svg
for png in /usr/share/icons/hicolor/*x*/apps/quorvel.png; do
    size=$(basename "$(dirname "$(dirname "$png")")") # 16x16
    file "$png" | grep "PNG image data, ${size/x/ x }," >/dev/null || { echo "$png is not $size"; exit 1; }
done

echo "== the udev rule"
rules=/usr/lib/udev/rules.d/70-quorvel.rules
if udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rules"
fi
QUORVEL_UDEV_RULES=$rules "$build/tests/tst_udevrules" -silent

echo "== lintian"
lintian --fail-on error "$deb"
