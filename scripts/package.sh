#!/usr/bin/env bash
# Builds the Debian package of the game: a release build for the prefix /usr with Debian's
# hardening flags (dpkg-buildflags, all of them: fortified functions, stack protector, read-only
# relocations bound at start), then CPack's DEB generator (cmake/Install.cmake); the runtime
# dependencies come from dpkg-shlibdeps. Nothing of this machine goes into the program: source
# paths are mapped to "." and the source tree's assets are no fallback (QUORVEL_SOURCE_TREE_ASSETS).
# Last, lintian checks the package (pedantic, with the informational tags; its findings are printed,
# and any error or warning fails the script).
# Usage: scripts/package.sh [build dir, default build/package]
# Prints the path of the .deb it made (in the build dir) on its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/package}"
jobs="${QUORVEL_BUILD_JOBS:-4}"
SETUP_PACKAGE=1 SETUP_ONLY_PACKAGES=1 "$here/scripts/setup.sh"
# dpkg-buildflags maps the folder it runs in (-ffile-prefix-map=DIR=.): run it in the source tree.
cd "$here"
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_SOURCE_TREE_ASSETS=OFF \
  -DCMAKE_C_FLAGS="$(flag CPPFLAGS) $(flag CFLAGS)" -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >/dev/null
cmake --build "$build" -j"$jobs" --target wallbreak install_files
rm -f "$build"/wallbreak_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/wallbreak_*.deb)"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends | sed 's/^/  /'
# Overrides, each with its reason: app/desktop/lintian-overrides (installed with the package).
findings="$(lintian --pedantic --info "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
if [ -n "$findings" ]; then sed 's/^/  lintian: /' <<<"$findings"; else echo "  lintian: no findings"; fi
if grep -qE '^[EW]: ' <<<"$findings"; then
  echo "package: lintian found errors or warnings" >&2
  exit 1
fi
echo "$deb"
