#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for its share of a bounded processor time: a third each (the package
# reader takes what the division leaves) for the package reader, the project text decoder with a
# small list, and the record cache parser. They run side by side on the machine's cores.
# Usage: bash scripts/fuzz.sh [SECONDS]   (default 60, at least 3: one second each)
# Exits non-zero when any fuzzer reports a crash, a leak, a timeout or an oversized allocation;
# the input that caused it is kept in build-fuzz/artifacts/<fuzzer>/. All run even when one
# fails. Once fixed, a finding goes into the fuzzer's seed folder, where the normal suite checks
# it too (tests/data/fuzz-project/ by tessor_project_text_seed_tests, tests/data/fuzz-cache/ by
# tessor_core_cache_tests).
set -euo pipefail
seconds=${1:-60}
case $seconds in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
# libFuzzer takes a time of 0 as no limit at all.
if [ "$seconds" -lt 3 ]; then
  echo "fuzz.sh: SECONDS must be at least 3, one for each fuzzer, not '$seconds'" >&2
  exit 2
fi
project_seconds=$((seconds / 3))
cache_seconds=$((seconds / 3))
reader_seconds=$((seconds - project_seconds - cache_seconds))

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

# scripts/test.sh sets TESSOR_WARNINGS_AS_ERRORS=ON, as for its other builds.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSOR_FUZZ=ON -DTESSOR_WITH_UI=OFF -DTESSOR_WITH_CLI=OFF -DBUILD_TESTING=OFF \
  -DTESSOR_WARNINGS_AS_ERRORS="${TESSOR_WARNINGS_AS_ERRORS:-OFF}"
cmake --build "$build" -j "$(nproc)" \
  --target tessor_package_reader_fuzzer tessor_project_text_fuzzer tessor_record_cache_fuzzer

# The fuzzers add what they find to their corpus folders; they work on copies so the kept seeds
# stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_fuzzer NAME SEEDS SECONDS [OPTION...]
run_fuzzer() {
  local name=$1 seeds=$2 time=$3
  shift 3
  mkdir -p "$work/$name" "$build/artifacts/$name"
  cp "$seeds"/* "$work/$name"/
  echo "fuzz.sh: $name for $time s" >&2
  "$build/tests/fuzz/$name" -max_total_time="$time" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" "$@" "$work/$name"
}

# Side by side: on fewer cores than fuzzers each runs longer, so that each still has its share
# of processor time while no core waits.
fuzzers=3
sharing=$(nproc)
if [ "$sharing" -gt "$fuzzers" ]; then
  sharing=$fuzzers
fi
stretched() {
  echo $((($1 * fuzzers + sharing - 1) / sharing))
}

names=()
pids=()
# start_fuzzer NAME SEEDS SECONDS [OPTION...]: runs it in the background, its output in its log.
start_fuzzer() {
  local name=$1
  run_fuzzer "$@" >"$work/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
}
# Inputs up to 4 KiB hold a header and a few records; no single allocation may pass 64 MiB,
# far more than any such input justifies; any input taking over 10 s counts as a hang.
start_fuzzer tessor_package_reader_fuzzer "$root/tests/data/fuzz" "$(stretched "$reader_seconds")" \
  -max_len=4096 -malloc_limit_mb=64
# 4 KiB is hundreds of short lines, far past the list's room of 8, or one long path.
start_fuzzer tessor_project_text_fuzzer "$root/tests/data/fuzz-project" \
  "$(stretched "$project_seconds")" -max_len=4096 -malloc_limit_mb=64
# 4 KiB holds a path and some fifty record lines, enough to reach every rule between records.
start_fuzzer tessor_record_cache_fuzzer "$root/tests/data/fuzz-cache" \
  "$(stretched "$cache_seconds")" -max_len=4096 -malloc_limit_mb=64

failed=()
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed+=("${names[$i]}")
  fi
  cat "$work/${names[$i]}.log" >&2
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings from ${failed[*]}; inputs in $build/artifacts/" >&2
  exit 1
fi
