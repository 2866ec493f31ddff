#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${PACKAGES[@]}"
# The captions are Chinese: without a CJK font they show as boxes.
if ! fc-list :lang=zh 2>/dev/null | grep -q .; then
    install_missing fonts-noto-cjk
fi
build -DOMBREL_BUILD_TESTS=OFF
if [ -x "$BUILD/ombrel" ]; then
    exec "$BUILD/ombrel" "$@"
fi
echo "The main window is not built; $BUILD/cli/ombrel-cli converts files from the command line."
