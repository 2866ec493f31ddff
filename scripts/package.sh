#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and makes the Debian package build/ombrel_<version>_amd64.deb
# (both programs, stripped, their manual pages, the desktop entry, the icons and the AppStream
# metainfo; the dependencies found by dpkg-shlibdeps), then has lintian check it.
#   scripts/package.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# dpkg-shlibdeps is in dpkg-dev; CPack finds the programs with file.
install_missing "${PACKAGES[@]}" dpkg-dev file lintian
build -DOMBREL_BUILD_TESTS=OFF
rm -f "$BUILD"/ombrel_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
package=$(ls "$BUILD"/ombrel_*_amd64.deb)
echo "Built $package"
# Errors fail the script; warnings and the rest are shown.
lintian --fail-on error --suppress-tags-from-file /dev/null "$package"
