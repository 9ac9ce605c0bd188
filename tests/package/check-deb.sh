#!/usr/bin/env bash
# Builds the Debian package in the build folder BUILD, unpacks it into a temporary root and
# checks what it holds: the program, its menu entry (valid for desktop-file-validate), the icon
# as SVG and PNG, the templates, the copyright and changelog, the declared dependencies, the
# program stripped, and lintian finding no error in it.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/clinic-cashier_*.deb | head -1)"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/clinic-cashier usr/share/applications/clinic-cashier.desktop \
    usr/share/icons/hicolor/scalable/apps/clinic-cashier.svg \
    usr/share/icons/hicolor/48x48/apps/clinic-cashier.png \
    usr/share/icons/hicolor/256x256/apps/clinic-cashier.png \
    usr/share/clinic-cashier/templates/mz.fr3 usr/share/clinic-cashier/templates/zy.fr3 \
    usr/share/clinic-cashier/templates/rj.fr3 usr/share/clinic-cashier/templates/jz.fr3 \
    usr/share/doc/clinic-cashier/copyright usr/share/doc/clinic-cashier/changelog.gz; do
    [ -e "$root/$file" ] || { echo "missing in the package: $file" >&2; exit 1; }
done
[ -x "$root/usr/bin/clinic-cashier" ] || { echo "the program is not executable" >&2; exit 1; }
desktop-file-validate "$root/usr/share/applications/clinic-cashier.desktop"
grep -q '^Name=门诊住院收费系统$' "$root/usr/share/applications/clinic-cashier.desktop"
grep -q '^Categories=Office;' "$root/usr/share/applications/clinic-cashier.desktop"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in qt6-qpa-plugins libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libpq5 libxlsxwriter4 fonts-noto-cjk qt6-translations-l10n; do
    case "$depends" in *"$package"*) ;; *) echo "not declared: $package in $depends" >&2; exit 1 ;; esac
done
# Stripped: no debug sections, no symbol table.
if readelf -S "$root/usr/bin/clinic-cashier" | grep -qE '\.debug_|\.symtab'; then
    echo "the program in the package is not stripped" >&2
    exit 1
fi
lintian --fail-on error --suppress-tags no-manual-page "$deb"
# The program it holds answers --help without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/clinic-cashier" --help | grep -q -- '--server'
echo "package ok: $(basename "$deb")"
