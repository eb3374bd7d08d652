#!/usr/bin/env bash
# Runs the seeded raster and Z-level property test (tests/millvane/surfpaths/ToolpathPropertyTest)
# over a range of seeds, a few processes at a time, and lists each seed's figures and what the
# failing ones found. Exit status 1 when any seed failed.
# Usage: scripts/toolpath-property.sh FIRST LAST [JOBS]
#   VELMORA_TEST_BIN names the test program (default: the optimised build's).
set -euo pipefail
cd "$(dirname "$0")/.."

first=${1:?usage: $0 FIRST LAST [JOBS]}
last=${2:?usage: $0 FIRST LAST [JOBS]}
jobs=${3:-4}
bin=${VELMORA_TEST_BIN:-build/default/bin/test_millvane_surfpaths}
if [[ ! -x $bin ]]; then
  echo "no $bin: cmake --preset default && cmake --build build/default --target test_millvane_surfpaths" >&2
  exit 2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pids=()
for ((j = 0; j < jobs; ++j)); do
  VELMORA_TOOLPATH_SEEDS="$first-$last" GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$j \
    nice "$bin" --gtest_filter='Seeds/ToolpathProperty.*' >"$out/$j.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

# Each seed's figures, by seed.
grep -h -E '^\[(raster|zlevel)\] seed ' "$out"/*.log | sort -t' ' -k3,3n -k1,1 || true
# What the failing seeds found.
awk '/^seed [0-9]+ \(.*\):$/ { show = 1 } show { print } /replay:/ { show = 0 }' "$out"/*.log
# grep -c exits 1 where it counts none: that is no failure of the script.
failed=$({ grep -h -c -E '^\[  FAILED  \] Seeds/ToolpathProperty\..*\([0-9]+ ms\)$' "$out"/*.log || true; } | paste -sd+ | bc)
ran=$({ grep -h -c -E '^\[ RUN      \] Seeds/ToolpathProperty\.' "$out"/*.log || true; } | paste -sd+ | bc)
echo "$failed of $ran runs failed (seeds $first to $last)"
if ((ran == 0)); then
  echo "no run: check the test program" >&2
  exit 2
fi
exit $status
