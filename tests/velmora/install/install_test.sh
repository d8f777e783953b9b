#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a shop gets:
# program, tool, templates, help, desktop entry, icons, AppStream data; then
# builds the Debian package and lets lintian judge it.
# usage: install_test.sh BUILD_DIR [--no-package]
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/Velmora bin/velmora-db; do
  [ -x "$prefix/$f" ] || fail "$f missing or not executable"
done
share=$prefix/share/velmora
[ -f "$share/help/index.html" ] || fail "help/index.html missing"
ls "$share"/report/*.html >/dev/null 2>&1 || fail "no report templates in share/velmora/report"
[ ! -e "$prefix/bin/report" ] || fail "templates beside the installed program"
for f in share/applications/com.quenlo.velmora.desktop share/metainfo/com.quenlo.velmora.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.quenlo.velmora.svg \
         share/icons/hicolor/48x48/apps/com.quenlo.velmora.png \
         share/icons/hicolor/256x256/apps/com.quenlo.velmora.png \
         share/doc/velmora/copyright; do
  [ -f "$prefix/$f" ] || fail "$f missing"
done
file "$prefix/share/icons/hicolor/48x48/apps/com.quenlo.velmora.png" | grep -q '48 x 48' || fail "48 px icon has another size"
grep -qx 'Name=Tessaly手机通讯版' "$prefix/share/applications/com.quenlo.velmora.desktop" || fail "desktop entry name"
desktop-file-validate "$prefix/share/applications/com.quenlo.velmora.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.quenlo.velmora.metainfo.xml" >"$work/as.txt" 2>&1 ||
  { cat "$work/as.txt"; fail "appstreamcli refused the metainfo"; }
echo "install tree: ok ($prefix)"

[ "${2:-}" = --no-package ] && exit 0
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1) ||
  { cat "$work/cpack.txt"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks the Qt libraries: $depends"
dpkg-deb -c "$deb" >"$work/contents.txt"
grep -q '\./usr/share/velmora/help/index.html' "$work/contents.txt" || fail "package lacks the help"
# Errors fail; warnings are shown. A sanitizer build links libasan, which is fine for a test package.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi
echo "package: ok ($(basename "$deb"))"
