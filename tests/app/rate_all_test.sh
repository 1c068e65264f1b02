#!/usr/bin/env bash
# tools/rate_all.sh end to end, kept cheap (one family, quick): every stage of the build list
# rated in parallel processes and merged into one file, with an exit code of 0 (the curve holds)
# or 3 (some stage breaks it).
set -uo pipefail
root="$1" bin="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$root/tools/rate_all.sh" -j 2 -b "$bin" -o "$out" --quick --family zigzag > /dev/null
rc=$?
[ $rc -eq 0 ] || [ $rc -eq 3 ] || { echo "rate_all.sh exited with $rc"; exit 1; }
want="$(grep -o '"stage[0-9]*"' "$root/assets/project.json" | sort -u | wc -l)"
got="$(grep -o '"stage": [0-9]*' "$out" | sort -u | wc -l)"
[ "$want" -eq "$got" ] || { echo "merged $got stages of $want"; exit 1; }
grep -q '"zigzag"' "$out" || { echo "no zigzag results in the merged file"; exit 1; }
echo "rate_all.sh: $got stages merged (exit $rc)"
