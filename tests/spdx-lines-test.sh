#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source file of the tree names its licence in its first lines (after a
# shebang line).
#   spdx-lines-test.sh SOURCE-DIR
set -uo pipefail
cd "$1" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $1 is not a git checkout"; exit 77; }
line='SPDX-License-Identifier: GPL-3.0-or-later'
status=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue # deleted in the work tree, not yet committed
    head -n 3 "$file" | grep -q "$line" || { echo "FAIL: $file has no line \"$line\""; status=1; }
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.sh' '*.py' '*.cmake' \
    'CMakeLists.txt' '*/CMakeLists.txt' .ci/run)
exit "$status"
