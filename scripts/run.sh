#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora on the embedded database.
#   --demo   start on a demo shop instead (a file of its own, never the user's data;
#            its own settings too, so the user's remembered server stays as it was)
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [ "${1:-}" = --demo ]; then
  demo=1
  shift
fi
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if ((demo)); then
  home="${XDG_DATA_HOME:-$HOME/.local/share}/Quenlo/Velmora/demo"
  file="$home/demo.db"
  [ -f "$file" ] || build/velmora/velmora-db demo --sqlite "$file"
  mkdir -p "$home/config/Quenlo"
  conf="$home/config/Quenlo/Velmora.conf"
  [ -f "$conf" ] || printf '[General]\nServerAddress=%s\n' "$file" >"$conf"
  echo "demo shop: $file (log in as 系统管理员, password 123)"
  XDG_CONFIG_HOME="$home/config" exec build/velmora/Velmora "$@"
fi
exec build/velmora/Velmora "$@"
