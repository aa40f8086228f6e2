#!/usr/bin/env bash
# Runs the browser test ROUNDS times in a row (default 10) with HOGS
# CPU-bound processes (default 2) running beside it, and stops at the first
# failure: the test must hold on a busy machine, since it waits on the page's
# states and never on time.
#
#   web/test/under_load.sh [ROUNDS] [HOGS]      (after cmake --workflow --preset web)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-10}
hogs=${2:-2}
build=${VOSTREL_WEB_BUILD:-$root/build/web}
export VOSTREL_WEB_BUILD=$build VOSTREL_NATIVE=${VOSTREL_NATIVE:-$build/host/vostrel}
export VOSTREL_SCREENSHOTS=${VOSTREL_SCREENSHOTS:-$(mktemp -d)}

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
for ((i = 0; i < hogs; ++i)); do
  bash -c 'while :; do :; done' &
  pids+=($!)
done

for ((round = 1; round <= rounds; ++round)); do
  start=$SECONDS
  if node --test "$root/web/test/browser.test.mjs" >"$build/under_load.log" 2>&1; then
    echo "round $round of $rounds: passed in $((SECONDS - start)) s (load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "round $round of $rounds: FAILED, see $build/under_load.log" >&2
    grep -E '^ *not ok' "$build/under_load.log" >&2 || true
    exit 1
  fi
done
echo "the browser test passed $rounds times in a row beside $hogs CPU-bound processes"
