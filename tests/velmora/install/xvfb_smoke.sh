#!/usr/bin/env bash
# The installed program on a real X server (Xvfb, started here) on a demo shop:
# it logs in, opens and closes every enabled menu command's window and exits
# through 退出系统; a crash, a window that does not open or a stray message
# fails it. Screenshots go to the folder named in the output.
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

# The program drives itself (VELMORA_SMOKE): server dialog, user login, every
# enabled menu command's window opened, shot and closed, then 退出系统.
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb VELMORA_SMOKE="$shots" VELMORA_SMOKE_SERVER="$work/demo.db" \
  "$prefix/bin/Velmora" >"$work/app.log" 2>&1 &
app_pid=$!
status=0
for _ in $(seq 1 1800); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program did not end within 3 minutes"
fi
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^smoke: all windows opened and closed' "$work/app.log" || fail "the program did not reach its end"
ls "$shots" | grep -q 'exit\.png$' || fail "no screenshot of the exit question"
cat "$work/app.log"
echo "$(ls "$shots" | wc -l) screenshots in $shots"
