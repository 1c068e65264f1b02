#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need (only those missing),
# then configures and builds. Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# JOBS=N builds with N jobs (default: every core, nproc).
# SETUP_BENCH=1 adds what only the benchmarks compare against (OpenCV, about 650 MB).
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config git mold
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth xdotool
  libstb-dev libbullet-dev librecast-dev libssl-dev libcurl4-openssl-dev openssl
  nlohmann-json3-dev libglm-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless python3 python3-matplotlib clang-14 libclang-rt-14-dev clang-tidy-14 llvm-14
  dpkg-dev binutils debootstrap desktop-file-utils
)
if [ "${SETUP_BENCH:-0}" = "1" ]; then PACKAGES+=(libopencv-dev); fi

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
