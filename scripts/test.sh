#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full suite (the benchmarks are
# compiled too, so they cannot rot), the window's tests again on a real X server, then the core,
# project, command-line and storm tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the core, project and storm tests under ThreadSanitizer, then
# the fuzzers. Every build treats warnings as errors.
# Each build has a tree of its own (build-test/, build-sanitize/, build-tsan/, build-fuzz/), so
# the user's build/ keeps the options it was configured with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tree=$root/build-test

bash scripts/install-deps.sh test
# Layout first: it takes seconds and names every file that strays from .clang-format.
bash scripts/check-format.sh
# Every build here fails on any compiler warning, so none slips in unread.
warnings_as_errors=-DTESSOR_WARNINGS_AS_ERRORS=ON
# The test trees carry no debugger's symbols, and this one optimises at -O1: tests fail by their
# own messages, and either halves the compile time of a test file. Sanitizer trees keep line
# tables (-g1), so their reports still name file and line.
TESSOR_BUILD_DIR=$tree bash scripts/build.sh -DTESSOR_BENCH=ON -DBUILD_TESTING=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "$warnings_as_errors"
(cd "$tree" && ctest --output-on-failure -j "$(nproc)")

# The window's tests again on a real X server, so real fonts, input and pointer enter and leave
# events are exercised. The platform is a CTest property, so the build tree is configured for
# xcb for this run and back to offscreen afterwards, however the run ends.
cmake -S "$root" -B "$tree" -DTESSOR_UI_TEST_PLATFORM=xcb >/dev/null
trap 'cmake -S "$root" -B "$tree" -DTESSOR_UI_TEST_PLATFORM=offscreen >/dev/null' EXIT
# -noreset: by default the server resets when its last client leaves, and a program that
# connects just then (an editor started by a test right after another client closed) is refused.
(cd "$tree" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -L ui)
cmake -S "$root" -B "$tree" -DTESSOR_UI_TEST_PLATFORM=offscreen >/dev/null
trap - EXIT

# A sanitizer report aborts the test that made it, so any report fails the run.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The core, project and command-line tests, and the storm test, window and all: it fires every
# command from inside nested builds. One tree builds them all, so the core and the project are
# compiled once for both.
cmake -S "$root" -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
  -DTESSOR_SANITIZE=ON \
  -DTESSOR_WITH_UI=ON -DTESSOR_WITH_CLI=ON "$warnings_as_errors"
cmake --build build-sanitize -j "$(nproc)" --target tessor_core_and_project_tests \
  tessor_cli_tests StormTest
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)" -L 'core|project|cli')
(cd build-sanitize && ctest --output-on-failure -R '^StormTest$')

# The core, project and storm tests again under ThreadSanitizer: builds step their workers, the
# item thread and the stop-signal watcher there, the storm from inside the window's event loop.
# Qt itself is not instrumented, so what TSan cannot see of its locks is suppressed in
# tests/thread-sanitizer.supp, each with its reason; nothing of ours is.
cmake -S "$root" -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
  -DTESSOR_TSAN=ON \
  -DTESSOR_WITH_CLI=OFF "$warnings_as_errors"
cmake --build build-tsan -j "$(nproc)" --target tessor_core_and_project_tests StormTest
(
  # A full history, so the earlier access of a report always has its stack (the suppressions
  # match on it).
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=$root/tests/thread-sanitizer.supp"
  cd build-tsan
  # Left out: the longest tests that never start a second thread (TSan finds nothing there, and
  # they take minutes under it), the workers' plan among them, which is thread-free by design;
  # they run in the two runs above.
  ctest --output-on-failure -j "$(nproc)" -L 'core|project' \
    -E '^(CompressorTest\.|EntryDeflater\.|SafeFileWriter\.AFileOfManyMegabytes|AheadPlanTest\.)'
  ctest --output-on-failure -R '^StormTest$'
)

if [ -f scripts/fuzz.sh ]; then
  TESSOR_WARNINGS_AS_ERRORS=ON bash scripts/fuzz.sh "${TESSOR_FUZZ_SECONDS:-60}"
fi
