#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every translatable text of ombrel-cli has its translation: lupdate brings a
# copy of each .ts file up to date with the sources, and no entry may be left unfinished.
#   translations-test.sh SOURCE-DIR
set -uo pipefail
LUPDATE=/usr/lib/qt6/bin/lupdate
[ -x "$LUPDATE" ] || { echo "SKIP: $LUPDATE is not installed (qt6-l10n-tools)"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
# check TS-FILE SOURCE... : the translation file against the sources it translates.
check() {
    local ts=$1
    shift
    cp "$ts" "$WORK/check.ts"
    "$LUPDATE" -silent -no-obsolete -locations none "$@" -ts "$WORK/check.ts" || { status=1; return; }
    if grep -q 'type="unfinished"' "$WORK/check.ts"; then
        echo "FAIL: texts without a translation in $ts:"
        grep -B2 'type="unfinished"' "$WORK/check.ts" | grep '<source>'
        status=1
    fi
}
# The failures' sentences are in Error's context, each beside its kinds.
error_sentences=("$1/platform/Error.cpp" "$1/platform/FileDialog.cpp" "$1/engine/EngineErrors.cpp"
    "$1/collect/FolderScan.cpp" "$1/cli/CliErrors.cpp")
cli_texts=()
for file in "$1"/cli/*.cpp "$1"/cli/*.h; do
    [ "$file" = "$1/cli/CliErrors.cpp" ] || cli_texts+=("$file")
done
check "$1/cli/translations/ombrel-cli_zh.ts" "${cli_texts[@]}"
check "$1/platform/translations/ombrel-errors_en.ts" "${error_sentences[@]}"
exit "$status"
