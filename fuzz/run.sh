#!/usr/bin/env bash
# Builds the fuzz targets with clang into BUILD_DIR and runs each for SECONDS
# on a copy of its seed corpus. Any crash, hang or sanitizer report fails.
#   fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${VELMORA_FUZZ_SECONDS:-${2:-5}}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j2 >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
status=0
for corpus in "$src"/corpus/*/; do
  name=$(basename "$corpus")
  work=$(mktemp -d)
  cp "$corpus"/* "$work"/
  if out=$(ASAN_OPTIONS=detect_leaks=1 "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 \
             -rss_limit_mb=2048 -artifact_prefix="$build/" -print_final_stats=1 "$work" 2>&1); then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' <<<"$out" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: clean, $runs executions in ${seconds}s"
  else
    echo "$out" | tail -40
    echo "fuzz $name: FAILED"
    status=1
  fi
  rm -rf "$work"
done
exit $status
