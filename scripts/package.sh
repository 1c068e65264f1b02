#!/usr/bin/env bash
# Builds the Debian package of the game: a release build for the prefix /usr, then CPack's DEB
# generator (cmake/Install.cmake); the runtime dependencies come from dpkg-shlibdeps.
# Usage: scripts/package.sh [build dir, default build/package]
# Prints the path of the .deb it made (in the build dir) on its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/package}"
jobs="${QUORVEL_BUILD_JOBS:-4}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target wallbreak install_files
rm -f "$build"/wallbreak_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/wallbreak_*.deb)"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends | sed 's/^/  /'
echo "$deb"
