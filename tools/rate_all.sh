#!/usr/bin/env bash
# Rates every stage of the build list, one process per stage, JOBS at a time (default: the
# number of cores), and merges the results: prints the rating table with the difficulty curve's
# breaks and writes the merged JSON.
#
#   tools/rate_all.sh [-j JOBS] [-o OUT.json] [-b WALLBREAK] [extra --rate options, e.g. --quick]
#
# Exit code: 0 when the curve holds, 3 when some stage breaks it, 1 on an error.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
out="rating.json"
bin=""
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -o) out="$2"; shift 2 ;;
    -b) bin="$2"; shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
if [ -z "$bin" ]; then
  for b in "$here/build/release/app/wallbreak" "$here/build/rel/app/wallbreak" "$here/build/test/app/wallbreak"; do
    if [ -x "$b" ]; then bin="$b"; break; fi
  done
fi
[ -x "$bin" ] || { echo "rate_all: no wallbreak binary (build first, or pass -b PATH)" >&2; exit 1; }

stages="$(python3 -c 'import json,sys
for s in json.load(open(sys.argv[1]))["scenes"]:
    if s.startswith("stage") and s[5:].isdigit(): print(s[5:])' "$here/assets/project.json" | sort -n)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Each stage in its own process; a stage whose process fails leaves no file and is reported.
export bin tmp
printf '%s\n' $stages | xargs -P "$jobs" -I{} sh -c \
  '"$bin" --rate --stage {} --out "$tmp/{}.json" "$@" >/dev/null 2>"$tmp/{}.err"; rc=$?; [ $rc -eq 0 ] || [ $rc -eq 3 ] || echo "rate_all: stage{} failed ($rc): $(head -c 300 "$tmp/{}.err")" >&2' \
  _ ${extra[@]+"${extra[@]}"} || true

files=()
missing=0
for s in $stages; do
  if [ -s "$tmp/$s.json" ]; then files+=("$tmp/$s.json"); else missing=1; fi
done
[ ${#files[@]} -gt 0 ] || { echo "rate_all: no stage was rated" >&2; exit 1; }
rc=0
"$bin" --rate --merge "${files[@]}" --out "$out" || rc=$?
echo "rate_all: wrote $out"
[ $missing -eq 0 ] || exit 1
exit $rc
