#!/usr/bin/env bash
# Runs the project's clang-tidy checks (.clang-tidy) over our own sources: engine, toolkit,
# services, game and app. Usage: scripts/tidy.sh [build-dir] (default build/test, configured
# here when it has no compile database yet; JOBS=N runs N at a time). Exits non-zero on any
# finding.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/test}"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy)"
jobs="${JOBS:-$(nproc)}"
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WARNINGS_AS_ERRORS=ON >/dev/null
fi
# Generated sources and headers must exist before the checks parse them.
cmake --build "$build" -j"$jobs" >/dev/null
# clang cannot read gcc's precompiled headers (cmake/BuildSpeed.cmake): the checks read a copy of
# the compile database without them, so each file is parsed with only the headers it includes.
db="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$log" "$db"' EXIT
files="$(python3 - "$build/compile_commands.json" "$here" "$db/compile_commands.json" <<'PY'
import json, shlex, sys
db, root, out = sys.argv[1], sys.argv[2].rstrip("/") + "/", sys.argv[3]
dirs = ("engine/", "toolkit/", "services/", "game/", "app/")
entries = [e for e in json.load(open(db)) if e["file"].startswith(root) and e["file"][len(root):].startswith(dirs)]
for e in entries:
    args, kept = shlex.split(e["command"]), []
    i = 0
    while i < len(args):
        if args[i] == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            i += 2
            continue
        if args[i] != "-Winvalid-pch":
            kept.append(args[i])
        i += 1
    e["command"] = shlex.join(kept)
json.dump(entries, open(out, "w"), indent=1)
print("\n".join(sorted({e["file"] for e in entries})))
PY
)"
status=0
echo "$files" | xargs -P"$jobs" -n4 "$tidy" -p "$db" --quiet --extra-arg=-Wno-unknown-warning-option \
  >"$log" 2>&1 || status=$?
# clang-tidy counts the warnings it suppressed outside the checked headers; only findings matter.
grep -v -E '^[0-9]+ warnings? generated\.$' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: $(echo "$files" | wc -l) files, no findings"
