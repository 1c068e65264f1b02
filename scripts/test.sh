#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: a plain optimised build
# (then clang-tidy over our sources, then the exact checks again on a clang build), then an
# AddressSanitizer + UndefinedBehaviorSanitizer build; last, each fuzz target for a bounded time.
# Exits non-zero on any failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}" # JOBS=N: build and test with N jobs (default: every core)

SETUP_ONLY_PACKAGES=1 "$here/scripts/setup.sh"

echo "== plain build"
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$here/build/test" -j"$jobs"
echo "== plain tests"
ctest --test-dir "$here/build/test" -j"$jobs" --output-on-failure --timeout 600
echo "== clang-tidy (the checks of .clang-tidy; about three minutes of CPU)"
JOBS="$jobs" "$here/scripts/tidy.sh" "$here/build/test"

# The checks that are exact to the bit, once more with the other compiler: a compiler's fault
# shows as a difference between the two (only those test binaries, in one reused folder).
echo "== clang build of the exact checks"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$here/build/clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$here/build/clang" -j"$jobs" --target exact_checks
echo "== clang exact checks"
ctest --test-dir "$here/build/clang" -L exact -j"$jobs" --output-on-failure --timeout 600

echo "== sanitizer build"
cmake -S "$here" -B "$here/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON \
  -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$here/build/sanitize" -j"$jobs"
echo "== sanitizer tests"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$here/build/sanitize" -j"$jobs" --output-on-failure --timeout 900

echo "== fuzz targets (bounded; longer runs: scripts/fuzz.sh SECONDS)"
"$here/scripts/fuzz.sh" "${QUORVEL_FUZZ_SECONDS:-40}"
