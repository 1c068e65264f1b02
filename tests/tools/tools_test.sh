#!/usr/bin/env bash
# The stage tools on good and bad input: each case's exit status and a piece of what it says.
# Usage: tools_test.sh SOURCE_DIR STAGE_PROBE
set -uo pipefail
src="$1"
probe="$2"
fail=0

# expect STATUS PATTERN COMMAND...: runs the command; its status must be STATUS and its output
# (standard output and error together) must hold PATTERN (a fixed string).
expect() {
  local status="$1" pattern="$2"
  shift 2
  local out rc
  out="$("$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$pattern" <<<"$out"; then
    echo "FAIL: $* -> status $rc (want $status), output:"
    sed 's/^/  | /' <<<"$out" | head -n 8
    echo "  (want it to hold: $pattern)"
    fail=1
  fi
}

# stage_probe: usage, bad stage numbers, strokes that are not ground points, missing stages.
expect 0 "stage_probe N --game STROKE" "$probe" --help
expect 2 "a stage and a stroke are needed" "$probe"
expect 2 "a stroke is needed" "$probe" 3
expect 2 "'abc' in the stroke \"abc\" is not a ground point x,z" "$probe" 3 abc
expect 2 "'3' in the stroke \"1,2 3\" is not a ground point x,z" "$probe" 3 "1,2 3"
expect 2 "'1,2,3' in the stroke" "$probe" 3 "1,2,3"
expect 2 "has no points" "$probe" 3 " "
expect 2 "the stage 'x' is not a stage number" "$probe" x 1,2
expect 2 "the stage '0' is not a stage number" "$probe" 0 1,2
expect 2 "unknown option '--bogus'" "$probe" 3 --bogus
expect 2 "unexpected 'extra' after the stroke" "$probe" 3 1,2 extra
expect 2 "--game takes one stroke" "$probe" 3 --game
expect 2 "scene 'stage99' is not in the build list" "$probe" 99 --solution
expect 2 "no rating stroke is named 'no such'" "$probe" 3 --game "no such"
expect 0 "stage3 Win" "$probe" 3 --solution --quiet

# tools/stroke.py: usage, each shape's arguments, joined shapes.
stroke=(python3 "$src/tools/stroke.py")
expect 0 "usage: tools/stroke.py" "${stroke[@]}" --help
expect 2 "no shape given" "${stroke[@]}"
expect 2 "line takes 4 numbers" "${stroke[@]}" line 1 2 3
expect 2 "X0 is 'a', not a number" "${stroke[@]}" line a 0 1 1
expect 2 "the radius R must be above 0" "${stroke[@]}" arc 0 0 0 0 90
expect 2 "'x' is not a ground point x,z" "${stroke[@]}" poly 1,2 x
expect 2 "unknown shape 'wave'" "${stroke[@]}" wave 1
expect 2 "--write takes a stage number" "${stroke[@]}" --write x line 0 0 1 0
expect 0 "0,0 2,0 1.732,1 1,1.732 0,2" "${stroke[@]}" line 0 0 2 0 + arc 0 0 2 0 90

# tools/make_stages.py: usage writes nothing; bad stages; the committed stages match the layouts.
stages=(python3 "$src/tools/make_stages.py")
expect 0 "usage: tools/make_stages.py" "${stages[@]}" --help
expect 2 "no stage 99 here" "${stages[@]}" 99
expect 2 "invalid int value: 'x'" "${stages[@]}" x
expect 0 "every file is up to date" "${stages[@]}" --check

exit "$fail"
