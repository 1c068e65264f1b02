#!/usr/bin/env bash
# Sets up (with the benchmarks' comparison libraries), builds the benchmarks in build/bench and
# runs each one pinned to one core, three repetitions. Usage: scripts/bench.sh [core] [filter]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
core="${1:-0}"
filter="${2:-.}"
SETUP_BENCH=1 SETUP_ONLY_PACKAGES=1 "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_BENCH=ON >/dev/null
cmake --build "$here/build/bench" -j"$(nproc)"
for b in "$here"/build/bench/bench/*/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  for rep in 1 2 3; do
    echo "== $(basename "$b") run $rep"
    taskset -c "$core" "$b" --benchmark_filter="$filter"
  done
done
