#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang) and runs each: first over its committed seed
# corpus, then over a fixed number of mutated inputs from a fixed seed, so every run is the same.
# Inputs that crash, leak, time out or run out of memory land in build/fuzz/artifacts/.
# Usage: scripts/fuzz.sh [runs per target]   (default: the counts below, about a minute in all)
#        scripts/fuzz.sh --corpus            rewrite tests/fuzz/corpus from the generator
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/bin

if [[ ${1:-} == --corpus ]]; then
  rm -rf tests/fuzz/corpus
  "$bin/fuzz_corpus" tests/fuzz/corpus
  echo "fuzz: corpus written to tests/fuzz/corpus"
  exit 0
fi

# Runs per target, about half a minute each on an idle machine: the text reader and the document
# open go through real files and the archive loaders rebuild geometry, so they get fewer; the
# drawing readers start from whole drawings, and the list loader builds lists of up to 128 KB
# from each input, so they get fewer still.
# The geometry targets offset, walk or clip outlines of up to 256 vertices and check each result
# against an oracle of plain geometry, so they get a few thousand runs each; the smart-loop
# offset's inputs grow to dozens of sections within its first runs, so it gets a few hundred, and
# the region walk's outlines often fall back to the clipper's union of thousands of chords, so it
# gets a thousand; the clipper's inputs grow to zig-zags of a hundred vertices or more, each
# clipped six times, so it gets two thousand (about ten seconds).
declare -A runs=([archive]=10000 [picture]=20000 [text]=4000 [database]=10000 [document]=10000 [import]=10000
  [clipboard]=8000 [command_cfg]=20000 [lists]=600 [loop_offset]=500 [ge_loop_offset]=3000
  [chain_region]=1000 [gpc_clip]=2000)
if [[ -n ${1:-} ]]; then
  for t in "${!runs[@]}"; do runs[$t]=$1; done
fi
# Longest input per target where the default (the largest seed, at least 4 KB) is not enough:
# the drawing readers take whole drawings (the sample drawing among their seeds is 48 KB).
declare -A max_len=([document]=65536 [import]=65536 [clipboard]=65536)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
# One target's run: new inputs go to a scratch folder first, so the committed corpus stays as
# it is; inputs that once failed stay in the run as seeds, so a fault that returns is found at once.
run_target() {
  local t=$1 work=build/fuzz/work/$1
  rm -rf "$work"
  mkdir -p "$work"
  local dirs=("tests/fuzz/corpus/$t")
  if [[ -d tests/fuzz/regressions/$t ]]; then dirs+=("tests/fuzz/regressions/$t"); fi
  # libFuzzer reads a folder in the order the file system lists it, and the seed's shuffle and
  # the sort by size keep that order among inputs of one size: the seeds go in as a list sorted
  # by name instead, so a fresh clone runs the same inputs in the same order.
  local list=build/fuzz/$1.seeds
  find "${dirs[@]}" -type f | LC_ALL=C sort | paste -sd, - >"$list"
  local options=(-seed=1 -runs="${runs[$t]}" -rss_limit_mb=2048 -timeout=5 -seed_inputs=@"$list")
  if [[ -n ${max_len[$t]:-} ]]; then options+=(-max_len="${max_len[$t]}"); fi
  "$bin/fuzz_$t" "${options[@]}" -artifact_prefix="$artifacts/$t-" "$work" >"build/fuzz/$t.log" 2>&1
}

# The targets are independent and each runs on one core, so as many run at once as there are
# cores; every target still sees the same seed and count, so each run is the same as before.
# The geometry targets' inputs also grow from comparisons that hold addresses, so a run meets an
# open finding (tests/fuzz/findings/) or not by where the loader placed the program: each fixed
# run here was checked clean over many program loads, and its findings came from longer runs.
targets=(archive picture text database document import clipboard command_cfg lists loop_offset
  ge_loop_offset chain_region gpc_clip)
failed=()
slots=$(nproc)
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= slots)); do wait -n || true; done
  echo "== fuzz_$t: ${runs[$t]} runs"
  rm -f "build/fuzz/$t.rc"
  (if run_target "$t"; then echo 0; else echo 1; fi >"build/fuzz/$t.rc") &
done
wait
for t in "${targets[@]}"; do
  if [[ $(cat "build/fuzz/$t.rc" 2>/dev/null) != 0 ]]; then
    tail -n 60 "build/fuzz/$t.log"
    failed+=("$t")
  else
    echo "== fuzz_$t:"
    grep -E '^(#[0-9]+[[:space:]]+INITED|Done)' "build/fuzz/$t.log" || true
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: failed: ${failed[*]} (inputs in $artifacts, logs in build/fuzz/<target>.log)"
  exit 1
fi
echo "fuzz: all targets passed"
