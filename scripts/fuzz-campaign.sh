#!/usr/bin/env bash
# A long fuzz campaign: every target at once, each for the given time at the lowest priority, then
# the inputs it found are merged into the kept corpus (fuzz/corpus/<target>/), minimised, and a
# coverage report is made over the kept corpora (scripts/fuzz-coverage.sh).
#
# Usage: scripts/fuzz-campaign.sh [seconds per target, default 3600] [target ...]
#   FUZZ_CAMPAIGN_DIR  where the runs, logs and findings go (default build/fuzz-campaign)
#   FUZZ_NO_MERGE=1    leave the kept corpus as it is (only run and report)
#   FUZZ_NO_COVERAGE=1 skip the coverage report
#   FUZZ_MERGE_ONLY=1  no runs: merge what an earlier campaign in the same folder found
#
# A target that crashes is started again for the time left; each finding is kept as
# <dir>/<target>/findings/crash-* (timeout-*, leak-*, oom-*) and listed in the summary. The
# summary (<dir>/summary.txt) gives per target the executions, the runs and the findings.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-3600}"
shift || true
dir="${FUZZ_CAMPAIGN_DIR:-$here/build/fuzz-campaign}"
build="$here/build/fuzz"
jobs="${FUZZ_BUILD_JOBS:-4}"

CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$here/fuzz/corpus" && ls)
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
mkdir -p "$dir"

# One target for the whole time: restarts after a finding, adds up the executions.
run_target() {
  local t="$1" out="$dir/$1"
  rm -rf "$out"
  mkdir -p "$out/found" "$out/findings"
  # A copy of the binary: a rebuild during the campaign does not touch the running one.
  cp "$build/fuzz/$t" "$out/$t"
  local end=$(($(date +%s) + seconds)) run=0 execs=0
  while :; do
    local left=$((end - $(date +%s)))
    [ "$left" -ge 5 ] || break
    run=$((run + 1))
    (cd "$out" && ASAN_OPTIONS="detect_leaks=1" nice -n 19 "./$t" -max_total_time="$left" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/findings/" \
      "$out/found" "$here/fuzz/corpus/$t" >"$out/run$run.log" 2>&1) || true
    local n
    n=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$out/run$run.log" | grep -Eo '[0-9]+$' || true)
    if [ -z "$n" ]; then
      # A run cut short by a finding prints no final stats: take the last status line.
      n=$(grep -Eo '^#[0-9]+' "$out/run$run.log" | tail -n 1 | tr -d '#' || true)
    fi
    execs=$((execs + ${n:-0}))
  done
  local cov
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$out/run$run.log" | tail -n 1 || true)
  echo "$t executions=$execs runs=$run findings=$(ls "$out/findings" | wc -l) last=[$cov]" >"$out/summary"
}

if [ "${FUZZ_MERGE_ONLY:-0}" != "1" ]; then
  echo "== fuzz campaign: ${#targets[@]} targets, ${seconds}s each, in $dir ($(date -u +%H:%M) UTC)"
  pids=()
  for t in "${targets[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
fi

if [ "${FUZZ_NO_MERGE:-0}" != "1" ]; then
  for t in "${targets[@]}"; do
    kept="$here/fuzz/corpus/$t"
    merged="$dir/$t/merged"
    rm -rf "$merged"
    mkdir -p "$merged"
    # Named inputs (the hand-made seeds, regress-* for a fault once found) stay whatever they
    # cover; the merge adds the fewest found inputs (named by their hash) that reach the rest of
    # the code. It counts edges, not hit counts (-use_counters=0), so the kept corpus stays small;
    # everything found stays in <dir>/<target>/found.
    find "$kept" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
    (cd "$dir/$t" && ASAN_OPTIONS="detect_leaks=0" nice -n 19 "./$t" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 \
      "$merged" "$kept" "$dir/$t/found" >"$dir/$t/merge.log" 2>&1)
    find "$kept" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    cp -n "$merged"/* "$kept/"
    sed -i '/ kept=/d' "$dir/$t/summary"
    echo "$t kept=$(ls "$kept" | wc -l) files, $(du -sk --apparent-size "$kept" | cut -f1) KiB" >>"$dir/$t/summary"
  done
fi

{
  echo "fuzz campaign ${seconds}s per target, finished $(date -u '+%F %H:%M') UTC"
  for t in "${targets[@]}"; do cat "$dir/$t/summary"; done
} | tee "$dir/summary.txt"

if [ "${FUZZ_NO_COVERAGE:-0}" != "1" ]; then
  "$here/scripts/fuzz-coverage.sh" "${targets[@]}"
fi
