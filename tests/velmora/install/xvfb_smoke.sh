#!/usr/bin/env bash
# The installed program on a real X server (Xvfb, started here): it starts on a
# demo shop, shows the server dialog and nothing else (no error message).
# Screenshots go to the folder named in the output.
# usage: xvfb_smoke.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
shots=$work/screenshots
mkdir -p "$shots"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/app.log" >&2 2>/dev/null || true; exit 1; }
echo "screenshots: $shots"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/velmora-db" demo --sqlite "$work/demo.db" >/dev/null
mkdir -p "$work/config/Quenlo"
printf '[General]\nServerAddress=%s\nDL_User=系统管理员\n' "$work/demo.db" >"$work/config/Quenlo/Velmora.conf"

# A display number that is free: Xvfb tells the one it took.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"

XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$prefix/bin/Velmora" >"$work/app.log" 2>&1 &
app_pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^登录$' | head -1) || fail "the server dialog did not show"
sleep 0.5
xwd -root -silent >"$shots/server_dialog.xwd"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
others=$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | grep -v -x -e '登录' || true)
[ -z "$others" ] || fail "other windows shown beside the server dialog: $others"
[ -n "$win" ] || fail "no server dialog"
echo "server dialog shown on $DISPLAY"
