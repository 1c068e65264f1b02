#!/usr/bin/env bash
# Installs what is missing, builds, and plays: a window where there is a display; with none, a
# headless autoplay of every stage that prints the game's log and results.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only the packages that building and playing need (scripts/setup.sh, SETUP_FOR=play), and its
# own build folder (the program only, no tests or benchmarks): the `play` preset.
SETUP_FOR=play "$here/scripts/setup.sh" "$here/build/play" -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
exe="$here/build/play/app/wallbreak"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" --window "$@"
else
  exec "$exe" --autoplay "$@"
fi
