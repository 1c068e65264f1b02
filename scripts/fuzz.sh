#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a copy of its corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
# A longer run that also grows the kept corpus: FUZZ_KEEP=1 scripts/fuzz.sh 3600 fuzz_prefs
# The mutations follow FUZZ_SEED (default 1), so a bounded run repeats; FUZZ_SEED=0 picks a new one.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$here/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$here/fuzz/corpus" && ls)
fi
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
status=0
for t in "${targets[@]}"; do
  corpus="$here/fuzz/corpus/$t"
  work="$(mktemp -d)"
  cp -r "$corpus/." "$work/" 2>/dev/null || true
  dirs=("$work")
  [ "${FUZZ_KEEP:-0}" = "1" ] && dirs=("$corpus")
  echo "== fuzz $t for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/$t" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "${dirs[@]}" 2>"$work.log"); then
    tail -n 60 "$work.log"
    echo "fuzz: $t found a problem; the input is in $work (crash-*, timeout-*, leak-*)" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work.log" | sed "s/^/  $t /"
    rm -rf "$work" "$work.log"
  fi
done
exit $status
