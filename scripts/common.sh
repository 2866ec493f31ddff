# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh and test.sh: install what is missing from Debian's packages, then
# configure and build in build/.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Debian packages the build, the tests and the program need.
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools libicu-dev liburing-dev libuchardet-dev libgtest-dev)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

build() {
    configure "$@"
    cmake --build "$BUILD" --parallel
}

# build_targets TARGET...: the benchmarks' programs only. A new build folder gets no tests
# (they need packages the benchmarks do not install); one already set up keeps its setting.
build_targets() {
    if [ -f "$BUILD/CMakeCache.txt" ]; then configure; else configure -DOMBREL_BUILD_TESTS=OFF; fi
    cmake --build "$BUILD" --parallel --target "$@" >/dev/null
}
