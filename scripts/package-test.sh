#!/usr/bin/env bash
# Packaging test: builds the Debian package (scripts/package.sh), installs it with
# `apt-get install ./wallbreak_*.deb` into a clean Debian 12 made by debootstrap from the
# archive this machine's apt uses, and checks there that
#   - every library the program links resolves and comes from a package it depends on,
#   - `wallbreak --version` answers and the manual page, desktop entry and icons are in place,
#   - `wallbreak --autoplay` wins every stage from several directories, as a plain user,
#   - that user's files land in ~/.local/share/<id> and ~/.cache/<id> and nowhere else.
# Where no chroot can be made (no debootstrap, no root, no archive), the package is unpacked into
# a temporary prefix on this machine instead (dpkg -x) and the same run checks are made there.
#
# Usage (as root): scripts/package-test.sh [deb]   (default: build it)
#   PACKAGE_TEST_ROOT  where the clean base is kept between runs (default build/debian12-base);
#                      each run copies it, so every install starts from a clean system.
# Takes a few minutes the first time (debootstrap), about a minute after that.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${PACKAGE_TEST_ROOT:-$here/build/debian12-base}"
deb="${1:-}"
if [ -z "$deb" ]; then deb="$(QUORVEL_BUILD_JOBS="${QUORVEL_BUILD_JOBS:-4}" "$here/scripts/package.sh" | tail -n 1)"; fi
deb="$(readlink -f "$deb")"
appid="com.quorvel.wallbreak"
echo "== package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends | sed 's/^/   Depends: /'

fail=0
check() { # check WHAT COMMAND...: runs the command, prints ok/FAIL
  local what="$1"
  shift
  if "$@"; then echo "   ok    $what"; else
    echo "   FAIL  $what"
    fail=1
  fi
}

# The archive this machine's apt reads (its first deb line), for debootstrap.
mirror() {
  local m
  m="$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 | awk '{print $2}')"
  [ -n "$m" ] || m="$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | head -n 1 | awk '{print $2}')"
  echo "$m"
}

make_base() {
  [ -f "$base/.complete" ] && return 0
  command -v debootstrap >/dev/null || return 1
  [ "$(id -u)" -eq 0 ] || return 1
  local m
  m="$(mirror)"
  [ -n "$m" ] || return 1
  rm -rf "$base"
  echo "== debootstrap bookworm (minbase) into $base"
  debootstrap --variant=minbase bookworm "$base" "$m" >"$base.log" 2>&1 || {
    tail -n 5 "$base.log"
    return 1
  }
  touch "$base/.complete"
}

run_checks() { # run_checks RUN PREFIX: RUN executes a shell command line as the test user
  local run="$1" prefix="$2"
  check "wallbreak --version prints the version" \
    $run "wallbreak --version | grep -qx 'wallbreak [0-9][0-9.]*'"
  for dir in / /tmp '$HOME'; do
    local out
    out="$($run "cd $dir && wallbreak --autoplay" 2>&1 | tail -n 1)" || true
    check "wallbreak --autoplay from $dir: $out" \
      sh -c "echo '$out' | grep -qE '^([0-9]+) of \\1 stages won$'"
  done
  # A window run that ends (offscreen) saves the preferences; F12 screenshots go beside them.
  $run "cd /tmp && SDL_VIDEODRIVER=offscreen wallbreak --window --offscreen --frames 30" >/dev/null 2>&1 || true
  check "preferences in ~/.local/share/$appid" $run "test -f \$HOME/.local/share/$appid/prefs.json"
  # Besides the game's folders, only the login files a new user gets and the GL driver's own
  # shader cache (Mesa keeps it in the XDG cache folder too).
  local others
  others="$($run "cd \$HOME && find . -mindepth 1 -not -path './.local' -not -path './.local/share' -not -path './.local/share/$appid*' -not -path './.cache' -not -path './.cache/$appid*' -not -path './.cache/mesa_shader_cache*' -not -name '.bash*' -not -name '.profile'" 2>&1)"
  check "nothing else in the home folder${others:+ (found: $(echo $others))}" test -z "$others"
  check "manual page, desktop entry, icons" test -f "$prefix/usr/share/man/man6/wallbreak.6.gz" -a \
    -f "$prefix/usr/share/applications/wallbreak.desktop" -a \
    -f "$prefix/usr/share/icons/hicolor/256x256/apps/wallbreak.png" -a \
    -f "$prefix/usr/share/icons/hicolor/16x16/apps/wallbreak.png"
  if command -v desktop-file-validate >/dev/null; then
    check "desktop entry validates" desktop-file-validate "$prefix/usr/share/applications/wallbreak.desktop"
  fi
}

if make_base; then
  root="$(mktemp -d "${TMPDIR:-/tmp}/wallbreak-deb12.XXXXXX")"
  cleanup() {
    for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
    rm -rf "$root"
  }
  trap cleanup EXIT
  cp -a "$base/." "$root/"
  for m in proc sys dev dev/pts; do mount --bind "/$m" "$root/$m"; done
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  cp "$deb" "$root/tmp/"
  echo "== apt-get install ./$(basename "$deb") in a clean Debian 12 ($(cat "$root/etc/debian_version"))"
  if ! chroot "$root" sh -c "cd /tmp && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./$(basename "$deb")" \
    >"$root.apt.log" 2>&1; then
    tail -n 20 "$root.apt.log"
    echo "package-test: the install failed" >&2
    exit 1
  fi
  echo "   ok    installed: $(chroot "$root" dpkg-query -W -f='${Package} ${Version}' wallbreak)"
  chroot "$root" useradd -m player
  run="chroot $root runuser -l player -c"
  libs_ok() {
    local missing deps
    missing="$(chroot "$root" ldd /usr/games/wallbreak | grep 'not found' || true)"
    [ -z "$missing" ] || {
      echo "$missing"
      return 1
    }
    deps="$(dpkg-deb --field "$deb" Depends)"
    # The package of every library the program names (its NEEDED entries; what those pull in
    # comes with their own packages), checked against the declared dependencies.
    local needed
    needed="$(objdump -p "$root/usr/games/wallbreak" | awk '/NEEDED/ {print $2}')"
    for so in $needed; do
      local lib pkg
      lib="$(chroot "$root" ldd /usr/games/wallbreak | awk -v so="$so" '$1 == so {print $3}')"
      pkg="$(chroot "$root" dpkg -S "$lib" 2>/dev/null | head -n 1 | cut -d: -f1)"
      [ -n "$pkg" ] || pkg="$(chroot "$root" dpkg -S "$(chroot "$root" readlink -f "$lib")" 2>/dev/null | head -n 1 | cut -d: -f1)"
      echo "$deps" | tr ',' '\n' | awk '{print $1}' | grep -qxF "$pkg" || {
        echo "   $so ($lib) comes from '$pkg', which Depends does not name"
        return 1
      }
    done
    echo "   $(echo $needed | wc -w) linked libraries, each from a package in Depends"
  }
  check "every linked library resolves and its package is a dependency" libs_ok
  run_checks "$run" "$root"
  rm -f "$root.apt.log"
else
  echo "== no chroot could be made: unpacking into a temporary prefix on this machine"
  prefix="$(mktemp -d "${TMPDIR:-/tmp}/wallbreak-prefix.XXXXXX")"
  home="$(mktemp -d "${TMPDIR:-/tmp}/wallbreak-home.XXXXXX")"
  trap 'rm -rf "$prefix" "$home"' EXIT
  dpkg -x "$deb" "$prefix"
  check "every linked library resolves" sh -c "! ldd '$prefix/usr/games/wallbreak' | grep -q 'not found'"
  run="env -u QUORVEL_ASSETS -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=$home PATH=$prefix/usr/games:/usr/bin:/bin sh -c"
  run_checks "$run" "$prefix"
fi
if [ "$fail" -ne 0 ]; then
  echo "package-test: FAILED"
  exit 1
fi
echo "package-test: passed"
