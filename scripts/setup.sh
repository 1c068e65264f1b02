#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need (only those missing),
# then configures and builds. Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# JOBS=N builds with N jobs (default: every core, nproc).
# SETUP_FOR=play installs only what building and playing the game needs (scripts/play.sh);
# the default adds the tests' and tools' packages (scripts/test.sh).
# SETUP_BENCH=1 adds what only the benchmarks compare against (OpenCV, about 650 MB).
# SETUP_PACKAGE=1 adds what only scripts/package.sh needs (lintian).
set -euo pipefail

# Building and running the game: the compiler and build tools, the libraries it links, the GL
# drivers of its window and its font.
PLAY_PACKAGES=(
  g++ cmake ninja-build pkg-config mold
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0
  libstb-dev libbullet-dev librecast-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libglm-dev fonts-dejavu-core
)
# Testing adds: GoogleTest and Google Benchmark, the X server and tools of the window tests, the
# JDK of the Java bridge tests, openssl (an independent check of the AES helper), clang (the
# second compiler of the exact checks, the fuzz targets, clang-tidy), Python and matplotlib (the
# stage tools and the rating chart), git, and the packaging test's tools.
TEST_PACKAGES=(
  git xvfb xauth xdotool openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless python3 python3-matplotlib clang-14 libclang-rt-14-dev clang-tidy-14 llvm-14
  dpkg-dev binutils debootstrap desktop-file-utils
)
PACKAGES=("${PLAY_PACKAGES[@]}")
if [ "${SETUP_FOR:-test}" != "play" ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi
if [ "${SETUP_BENCH:-0}" = "1" ]; then PACKAGES+=(libopencv-dev); fi
# SETUP_PACKAGE=1 adds lintian, which scripts/package.sh runs on the package (about 140 packages).
if [ "${SETUP_PACKAGE:-0}" = "1" ]; then PACKAGES+=(lintian); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
      echo "setup: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  log="$(mktemp)"
  if ! { $SUDO apt-get update -o DPkg::Lock::Timeout=600 &&
         $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
           -o DPkg::Lock::Timeout=600 "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "setup: installing packages failed (full log: $log)" >&2
    exit 1
  fi
  rm -f "$log"
fi

if [ "${SETUP_ONLY_PACKAGES:-0}" = "1" ]; then exit 0; fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# build/release is the `release` preset: RelWithDebInfo (optimised, with debug information), the
# build every run and measurement of the program uses.
build="${1:-$here/build/release}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
