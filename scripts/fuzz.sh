#!/usr/bin/env bash
# Builds the package reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time.
# Usage: bash scripts/fuzz.sh [SECONDS]   (default 60)
# Exits non-zero when the fuzzer reports a crash, a leak, a timeout or an oversized allocation;
# the input that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail
seconds=${1:-60}
case $seconds in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSOR_FUZZ=ON -DTESSOR_WITH_UI=OFF -DTESSOR_WITH_CLI=OFF -DBUILD_TESTING=OFF
cmake --build "$build" -j "$(nproc)" --target tessor_package_reader_fuzzer

# The fuzzer adds what it finds to the corpus folder; work on a copy so the kept seeds stay as
# they are.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/data/fuzz/* "$corpus"/
mkdir -p "$build/artifacts"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Inputs up to 4 KiB hold a header and a few records; no single allocation may pass 64 MiB,
# far more than any such input justifies; any input taking over 10 s counts as a hang.
"$build/tests/fuzz/tessor_package_reader_fuzzer" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$corpus"
