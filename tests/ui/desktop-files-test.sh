#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the desktop entry and the AppStream metainfo with the desktop's own validators.
#   desktop-files-test.sh SOURCE-DIR
set -uo pipefail
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
status=0
desktop-file-validate "$1/ui/ombrel.desktop" || status=1
appstreamcli validate --no-net "$1/ui/org.ombrel.Ombrel.metainfo.xml" || status=1
grep -qx 'Exec=ombrel %F' "$1/ui/ombrel.desktop" || { echo "FAIL: the entry does not hand files over"; status=1; }
exit "$status"
