#!/usr/bin/env bash
# Draws every picture that README.md and engine/window/README.md show, with the program itself on
# the offscreen renderer, and writes them over the committed ones:
#   engine/window/screenshots/stage1-wall-drawn.png   stage 1 with its solution drawn (--gallery)
#   engine/window/screenshots/stage3-game-over.png    stage 3 lost to a tap (--autoplay --tap)
#   engine/window/screenshots/stage8-clear.png        stage 8 won by its solution (--autoplay)
#   app/screenshots/{clear,stage-select,ending,phone-portrait}.png   the finished game (--showcase)
#   docs/stages.png                                   every stage with its solution (--gallery)
#   docs/difficulty.png    the rating of every stage (tools/rate_all.sh, then tools/rating_chart.py,
#                          which needs python3-matplotlib; about 6 1/2 minutes on four cores)
# Usage: scripts/pictures.sh [--program FILE] [--into DIR] [--no-chart]
#   --program FILE  the program to draw with (default build/release/app/wallbreak)
#   --into DIR      write the pictures under DIR (same paths) instead of over the committed ones
#   --no-chart      leave out docs/difficulty.png (the rating's minutes)
# JOBS=N: the rating's processes (default one per core). Exit code 1 when any picture was not made.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$here/build/release/app/wallbreak"
into="$here"
chart=1
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}"; }
while [ $# -gt 0 ]; do
  case "$1" in
  --program | --into)
    if [ $# -lt 2 ] || [ -z "$2" ]; then
      echo "pictures.sh: $1 needs a value" >&2
      exit 2
    fi
    if [ "$1" = --program ]; then program="$2"; else into="$2"; fi
    shift 2
    ;;
  --no-chart) chart=0 && shift ;;
  -h | --help) usage && exit 0 ;;
  *)
    echo "pictures.sh: $1: unknown option" >&2
    usage >&2
    exit 2
    ;;
  esac
done
if [ ! -x "$program" ]; then
  echo "pictures.sh: no program at $program (build it with scripts/setup.sh, or name one with --program)" >&2
  exit 1
fi
# The chart's interpreter, as its first line names it.
read -r -a python < <(sed -n '1s/^#! *//p' "$here/tools/rating_chart.py")
if [ "$chart" = 1 ] && ! "${python[@]}" -c 'import matplotlib' 2>/dev/null; then
  echo "pictures.sh: docs/difficulty.png needs python3-matplotlib (apt-get install python3-matplotlib);" \
    "--no-chart leaves it out" >&2
  exit 1
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The committed assets, whatever QUORVEL_ASSETS says; the runs' own stored preferences.
export QUORVEL_ASSETS="$here/assets"
log="$tmp/log.txt"
# draw WHAT ARGS...: one run of the program; its output goes to the log, shown when it fails.
draw() {
  local what="$1"
  shift
  if ! "$program" "$@" >"$log" 2>&1; then
    echo "pictures.sh: $what failed ($program $*):" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
# put FROM TO: a drawn picture to its place under DIR.
put() {
  mkdir -p "$(dirname "$into/$2")"
  cp "$1" "$into/$2"
  echo "wrote $2"
}

draw "the gallery" --gallery "$tmp/gallery"
put "$tmp/gallery/stages.png" docs/stages.png
put "$tmp/gallery/stage1.png" engine/window/screenshots/stage1-wall-drawn.png
draw "stage 3 lost" --autoplay --tap --stage 3 --screenshots "$tmp/lost"
put "$tmp/lost/stage3.png" engine/window/screenshots/stage3-game-over.png
draw "stage 8 won" --autoplay --stage 8 --screenshots "$tmp/won"
put "$tmp/won/stage8.png" engine/window/screenshots/stage8-clear.png
draw "the showcase" --showcase "$tmp/showcase"
for name in clear stage-select ending phone-portrait; do
  put "$tmp/showcase/$name.png" "app/screenshots/$name.png"
done
if [ "$chart" = 1 ]; then
  echo "rating every stage for docs/difficulty.png (minutes)"
  jobs=()
  [ -n "${JOBS:-}" ] && jobs=(-j "$JOBS")
  # Exit code 3: a stage breaks the difficulty curve; the chart shows that too.
  rc=0
  "$here/tools/rate_all.sh" ${jobs[@]+"${jobs[@]}"} -b "$program" -o "$tmp/rating.json" >"$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ]; then
    echo "pictures.sh: the rating failed ($rc):" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  "${python[@]}" "$here/tools/rating_chart.py" "$tmp/rating.json" "$tmp/difficulty.png"
  put "$tmp/difficulty.png" docs/difficulty.png
fi
