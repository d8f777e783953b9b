#!/usr/bin/env bash
# The reliability suite with longer bounds than CI's: the deep check of the
# books, racing workstations, killed saves and the fuzzers, on both engines.
# Prints one summary line per check; exits non-zero when any failed.
# Bounds (environment): VELMORA_RACE_WORKERS, VELMORA_RACE_SECONDS,
# VELMORA_KILLS, VELMORA_FUZZ_SECONDS. Uses the test build (scripts/test.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_TEST_BUILD:-build-test}
export VELMORA_RACE_WORKERS=${VELMORA_RACE_WORKERS:-8}
export VELMORA_RACE_SECONDS=${VELMORA_RACE_SECONDS:-60}
export VELMORA_KILLS=${VELMORA_KILLS:-25}
export VELMORA_FUZZ_SECONDS=${VELMORA_FUZZ_SECONDS:-120}
export QT_QPA_PLATFORM=offscreen

tests=$(ctest --test-dir "$build" -N -R '^reliability_' | sed -nE 's/.*Test +#[0-9]+: (reliability_[a-z_]+)$/\1/p')
targets=(bill_worker velmora-db)
for t in $tests; do
  [ "$t" = reliability_fuzz ] || targets+=("$t")
done
cmake --build "$build" --target "${targets[@]}" >/dev/null || { echo "reliability: build failed"; exit 1; }

log=$(mktemp)
ctest --test-dir "$build" -R '^reliability_' -V >"$log" 2>&1
status=$?
# The figures each check prints, then each check's verdict.
sed -nE 's/^[0-9]+: ((racing|killed saves|fuzz|hostile text).*)/\1/p' "$log"
sed -nE 's/.*Test +#[0-9]+: (reliability_[a-z_]+) \.+ *(\*\*\*)?([A-Za-z]+).*/\1: \3/p' "$log"
[ $status -eq 0 ] || echo "reliability: failures, full log in $log"
exit $status
