#!/usr/bin/env bash
# A new stage, added to a copy of the assets the way README "Adding a stage" says, is checked and
# played by the stage suite without a test edit: its layout passes, its solution wins, a tap
# loses. A stroke denser than the wall manager's MinInterval is caught by the layout check.
#   new_stage_test.sh STAGES_TEST_BINARY SOURCE_DIR
set -euo pipefail
suite="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$src/assets" "$work/assets"
export QUORVEL_ASSETS="$work/assets"
scenes="$QUORVEL_ASSETS/scenes"

# The next number after the last stage of the build list.
n="$(python3 - "$QUORVEL_ASSETS/project.json" <<'PY'
import json, sys
names = json.load(open(sys.argv[1]))["scenes"]
print(max(int(s[5:]) for s in names if s.startswith("stage") and s[5:].isdigit()) + 1)
PY
)"

# 1. The stage file: a hand-made stage (tests/data/new_stage.json: a board, one walker, one
# target), with the walker below the target. Where the stage before leaves its targets, blocks
# or wall, the walker moves over (as a stage author would, told so by the layout check).
place() {
  python3 - "$src/tests/data/new_stage.json" "$scenes/stage$n.json" "$1" <<'PY'
import json, sys
stage = json.load(open(sys.argv[1]))
x = float(sys.argv[3])
for o in stage["objects"]:
    if o["name"] == "Walker1":
        o["position"] = [x, 0, -6]
    if o["name"] == "Vase1":
        o["position"] = [-x / 2, 0, 7]
json.dump(stage, open(sys.argv[2], "w"), indent=1)
PY
}
place -2
# 2. Into the build list.
python3 - "$QUORVEL_ASSETS/project.json" "stage$n" <<'PY'
import json, sys
project = json.load(open(sys.argv[1]))
project["scenes"].append(sys.argv[2])
json.dump(project, open(sys.argv[1], "w"), indent=2)
PY
# 3. Its solution: a wall across the middle of the board.
python3 "$src/tools/stroke.py" --write "$n" line -5 0 5 0 >/dev/null

# The suite lists the new stage's cases ...
cases="$("$suite" --gtest_list_tests)"
for c in "KeepsTheRules/stage$n" "SolutionWinsAndTapLoses/stage${n}_solution" "SolutionWinsAndTapLoses/stage${n}_tap"; do
  grep -q "  $c\b" <<<"$cases" || { echo "the suite has no case $c"; exit 1; }
done
# ... the layout passes (for one of a few places of the walker) ...
placed=""
for x in -2 2 -4 4 0; do
  place "$x"
  if "$suite" --gtest_brief=1 --gtest_filter="*KeepsTheRules/stage$n" >"$work/layout.log" 2>&1; then placed="$x"; break; fi
done
[ -n "$placed" ] || { cat "$work/layout.log"; echo "no place for the walker keeps the layout rules"; exit 1; }
# ... and the stage is played: the solution wins, a tap loses; the build list test passes too.
"$suite" --gtest_brief=1 --gtest_filter="*/stage${n}_*:StageBuildList.*"

# A stroke with points half a unit apart wins the stage, but the game drops every other point;
# the layout check says so, naming the file and the wall manager's MinInterval.
python3 - "$scenes/stage$n.solution.json" <<'PY'
import json, sys
points = [[x / 2, 0, 0] for x in range(-10, 11)]
json.dump({"points": points}, open(sys.argv[1], "w"))
PY
if out="$("$suite" --gtest_filter="*KeepsTheRules/stage$n" 2>&1)"; then
  echo "a stroke denser than MinInterval passed the layout check"; exit 1
fi
grep -q "scenes/stage$n.solution.json: point 2 (-4.5, 0, 0): 0.5 from the point before, less than the wall manager's MinInterval 1" <<<"$out" ||
  { echo "$out"; echo "the layout check did not name the dense point"; exit 1; }
echo "stage$n (walker at x $placed): listed, checked and played; a dense stroke is caught"
