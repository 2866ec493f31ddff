#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and makes the Debian package build/ombrel_<version>_amd64.deb
# (both programs, stripped, their manual pages, the desktop entry, the icons and the AppStream
# metainfo; the dependencies found by dpkg-shlibdeps and those the program reads at run
# time), then checks the hardening of its programs and has lintian check it.
#   scripts/package.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# dpkg-shlibdeps is in dpkg-dev; CPack finds the programs with file; hardening-check is in
# devscripts.
install_missing "${PACKAGES[@]}" dpkg-dev file lintian devscripts
# A new build folder gets no tests (they need packages not installed here); one already set
# up keeps its setting.
if [ -f "$BUILD/CMakeCache.txt" ]; then build; else build -DOMBREL_BUILD_TESTS=OFF; fi
rm -f "$BUILD"/ombrel_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
package=$(ls "$BUILD"/ombrel_*_amd64.deb)
echo "Built $package"

# The programs as installed. Control-flow protection is not asked for: Debian 12's C
# start-up files carry no CET note, so no program linked there has one (/usr/bin/ls neither).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
hardening-check --nocfprotection "$unpacked/usr/bin/ombrel" "$unpacked/usr/bin/ombrel-cli"

# Errors and warnings fail the script; the notes at the info level are shown.
lintian --fail-on error,warning --display-info --suppress-tags-from-file /dev/null "$package"
