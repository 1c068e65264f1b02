#!/usr/bin/env bash
# The program as a user runs it: installed into a temporary prefix (cmake --install), started
# from other folders with a temporary HOME and no QUORVEL_ASSETS, it finds its installed assets,
# wins a stage, and keeps the user's files in the XDG folders (default and overridden) only.
# Usage: installed_run_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" --component game >/dev/null
program="$tmp/prefix/games/wallbreak"
appid="com.quorvel.wallbreak"
fail=0
expect() { # expect WHAT CONDITION...
  local what="$1"
  shift
  if "$@"; then echo "ok   $what"; else
    echo "FAIL $what"
    fail=1
  fi
}
# Every file under a folder, relative to it, sorted.
files() { (cd "$1" && find . -type f | sort | tr '\n' ' '); }

mkdir -p "$tmp/home" "$tmp/cwd"
run() { (cd "$tmp/cwd" && env -u QUORVEL_ASSETS -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$tmp/home" \
  SDL_VIDEODRIVER=offscreen "$@"); }
# The window runs load the GL driver, whose memory a sanitizer build's leak check would report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# The desktop entry starts the installed program by its path (a prefix such as ~/.local is off PATH).
entry="$tmp/prefix/share/applications/wallbreak.desktop"
expect "the desktop entry starts the installed program ($(grep '^Exec=' "$entry"))" \
  grep -qxF "Exec=$program --window" "$entry"
expect "... and tries that program" grep -qxF "TryExec=$program" "$entry"
if command -v desktop-file-validate >/dev/null; then
  expect "the desktop entry is valid" desktop-file-validate "$entry"
fi
# A prefix with a space and a quote in its path: Exec quotes and escapes it, TryExec takes it as it is.
odd="$tmp/my \"games\" dir"
cmake --install "$build" --prefix "$odd" --component game >/dev/null
entry="$odd/share/applications/wallbreak.desktop"
expect "an odd prefix is quoted in Exec ($(grep '^Exec=' "$entry"))" \
  grep -qxF "Exec=\"$tmp/my \\\\\"games\\\\\" dir/games/wallbreak\" --window" "$entry"
expect "... and is TryExec as it is" grep -qxF "TryExec=$odd/games/wallbreak" "$entry"
if command -v desktop-file-validate >/dev/null; then
  expect "... and the entry is valid" desktop-file-validate "$entry"
fi
rm -rf "$odd"

expect "--version" sh -c "'$program' --version | grep -qx 'wallbreak [0-9.]*'"
expect "the installed assets are the ones in use" \
  test "$(run "$program" --version | sed -n 's/^assets: //p')" = "$tmp/prefix/share/games/wallbreak/assets"
out="$(run "$program" --autoplay --stage 1 2>&1 | tail -n 1)"
expect "the installed program wins stage 1 from another folder ($out)" test "$out" = "1 of 1 stages won"
# A copy of the whole prefix somewhere else still finds the assets from its own location.
mkdir -p "$tmp/moved" && cp -r "$tmp/prefix/." "$tmp/moved/" && rm -rf "$tmp/prefix"
program="$tmp/moved/games/wallbreak"
expect "... and its assets are the copy's" \
  test "$(run "$program" --version | sed -n 's/^assets: //p')" = "$tmp/moved/share/games/wallbreak/assets"
out="$(run "$program" --autoplay --stage 2 2>&1 | tail -n 1)"
expect "a copy of the prefix elsewhere wins stage 2 ($out)" test "$out" = "1 of 1 stages won"

# A window run saves the preferences when it ends; nothing lands in the current folder.
run "$program" --window --offscreen --frames 20 >/dev/null 2>&1
expect "preferences in ~/.local/share/$appid ($(files "$tmp/home"))" \
  test "$(files "$tmp/home")" = "./.local/share/$appid/prefs.json "
expect "nothing in the current folder" test -z "$(files "$tmp/cwd")"

# With the XDG variables set, their folders are used instead.
rm -rf "$tmp/home" && mkdir -p "$tmp/home"
(cd "$tmp/cwd" && env -u QUORVEL_ASSETS HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  SDL_VIDEODRIVER=offscreen "$program" --window --offscreen --frames 20 >/dev/null 2>&1)
expect "preferences in \$XDG_DATA_HOME/$appid" test -f "$tmp/data/$appid/prefs.json"
expect "nothing in HOME with the XDG folders set" test -z "$(files "$tmp/home")"
[ "$fail" -eq 0 ] && echo "installed run: all checks passed"
exit "$fail"
