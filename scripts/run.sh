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
# Said here rather than left to Qt, whose words for it suggest reinstalling the program.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Ombrel's window needs a display: start it from a desktop session (X11 or Wayland), or" \
        "name another Qt platform in QT_QPA_PLATFORM. Without one, $BUILD/cli/ombrel-cli converts" \
        "files from the command line." >&2
    exit 1
fi
if [ -x "$BUILD/ombrel" ]; then
    exec "$BUILD/ombrel" "$@"
fi
echo "The main window is not built; $BUILD/cli/ombrel-cli converts files from the command line."
