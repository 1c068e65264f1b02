#!/usr/bin/env bash
# The web version's tests (part of scripts/test.sh): builds it with its node test programs
# (scripts/web.sh --tests), then runs
#   1. the engine's and the game's test suites under node (CTest label "web"),
#   2. the headless autoplay under node: every stage must be won,
#   3. the browser test: headless Chromium (SwiftShader) loads the page from 127.0.0.1 and plays
#      it through the DevTools protocol, then the platform check page's web requests and share
#      (web/browser_test.py), with a replay of stage 1 recorded by the desktop program
#      (tests/app/RecordReplay.cpp) when the desktop build (build/test, or DESKTOP_BUILD) is
#      configured.
# Without the upstream releases the web build is skipped with one line, and this exits 0.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
build="$here/build/web-cmake"

status=0
JOBS="$jobs" "$here/scripts/web.sh" --tests || status=$?
if [ "$status" -eq 2 ]; then exit 0; fi # skipped, and web.sh said why
if [ "$status" -ne 0 ]; then exit "$status"; fi

echo "== web tests under node"
ctest --test-dir "$build" -L web -j"$jobs" --output-on-failure --timeout 600

echo "== web autoplay under node"
log="$build/autoplay.txt"
node --no-experimental-fetch "$build/app/wallbreak.js" --autoplay >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
stages=$(grep -cE '^stage[0-9]+ ' "$log" || true)
won=$(grep -cE '^stage[0-9]+ +Win ' "$log" || true)
if [ "$stages" -eq 0 ] || [ "$won" -ne "$stages" ]; then
  tail -n 40 "$log"
  echo "web autoplay: $won of $stages stages won" >&2
  exit 1
fi
echo "web autoplay: $won of $stages stages won"

desktop="${DESKTOP_BUILD:-$here/build/test}"
replay_args=()
if [ -f "$desktop/build.ninja" ]; then
  echo "== a replay recorded by the desktop program"
  cmake --build "$desktop" -j"$jobs" --target record_replay
  link="$("$desktop/tests/app/record_replay" 1)"
  echo "$link"
  replay_args=(--desktop-replay "$link")
else
  echo "== no desktop build in $desktop: the browser test plays no desktop replay"
fi

echo "== browser test (headless Chromium)"
/usr/bin/python3 "$here/web/browser_test.py" "$here/build/web" --check-dir "$build/platform-check" "${replay_args[@]}"
