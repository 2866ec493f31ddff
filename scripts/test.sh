#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors, and runs every check headless:
# a short fuzz run of each fuzz target (built with clang and the address and
# undefined-behaviour sanitizers in build-fuzz/), clang-tidy over the tree's sources, the
# unit tests, and the unit tests again as built in build-fuzz/, under the sanitizers. Any
# finding fails it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Only the tests need these: access lists are set and read in them as text; a GBK locale is
# made from the locales package's sources, and the C library's Chinese texts read in it;
# where the temporary folder is tmpfs, the tests of direct writes mount an ext4 image.
TEST_PACKAGES=(libacl1-dev locales libc-l10n e2fsprogs mount)
# Only the fuzz build needs these.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
FUZZ_BUILD="$ROOT/build-fuzz"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

# The validators of the desktop entry and the AppStream metainfo.
DESKTOP_PACKAGES=(desktop-file-utils appstream)
TIDY_PACKAGES=(clang-tidy)

# The browser check of converted pages: Chromium loads them, from a Python web server too,
# and xmllint parses the XML ones.
BROWSER_PACKAGES=(chromium python3 libxml2-utils)

install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" \
    "${BROWSER_PACKAGES[@]}" "${TIDY_PACKAGES[@]}"
build -DOMBREL_BUILD_TESTS=ON -DOMBREL_WERROR=ON

cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DOMBREL_BUILD_FUZZ=ON -DOMBREL_BUILD_TESTS=ON -DOMBREL_BUILD_BENCH=OFF \
    -DOMBREL_WERROR=ON >/dev/null
TARGETS=(DetectEncoding CharsetTag Convert)
cmake --build "$FUZZ_BUILD" --parallel

# The targets run side by side. Inputs found go to build-fuzz/corpus/, a crashing input to
# build-fuzz/crashes/ (keep it as a unit test case).
mkdir -p "$FUZZ_BUILD/crashes"
pids=()
for target in "${TARGETS[@]}"; do
    corpus="$FUZZ_BUILD/corpus/$target"
    mkdir -p "$corpus"
    cp -n "$ROOT/tests/fuzz/seeds/$target/"* "$corpus/"
    dict=()
    [ -f "$ROOT/tests/fuzz/$target.dict" ] && dict=("-dict=$ROOT/tests/fuzz/$target.dict")
    "$FUZZ_BUILD/tests/fuzz/fuzz-$target" "${dict[@]}" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
        -artifact_prefix="$FUZZ_BUILD/crashes/$target-" "$corpus" >"$FUZZ_BUILD/$target.log" 2>&1 &
    pids+=($!)
done
# While the fuzz targets run: clang-tidy (.clang-tidy) over every source file of the tree,
# with the build's compile commands, a file a process; its findings go to
# build/clang-tidy.log.
tidy_failed=0
(cd "$ROOT" && git ls-files -z '*.cpp') | (cd "$ROOT" && xargs -0 -P "$(nproc)" -n 1 clang-tidy -p "$BUILD" --quiet \
    --extra-arg=-Wno-unknown-warning-option) >"$BUILD/clang-tidy.log" 2>/dev/null || tidy_failed=1
if [ "$tidy_failed" -eq 0 ]; then
    echo "clang-tidy: no finding"
else
    echo "clang-tidy FAILED; its findings (build/clang-tidy.log):"
    grep -A3 'error:' "$BUILD/clang-tidy.log" | head -n 60
fi

fuzz_failed=0
for i in "${!TARGETS[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz-${TARGETS[$i]}: $(grep -o 'Done [0-9]* runs' "$FUZZ_BUILD/${TARGETS[$i]}.log"), no fault"
    else
        echo "fuzz-${TARGETS[$i]} FAILED; its log, build-fuzz/${TARGETS[$i]}.log, ends:"
        tail -n 30 "$FUZZ_BUILD/${TARGETS[$i]}.log"
        fuzz_failed=1
    fi
done

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" || status=$?

# The unit tests under the sanitizers: a report ends its test with a failure.
sanitized_status=0
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$FUZZ_BUILD" --output-on-failure --parallel "$(nproc)" \
    || sanitized_status=$?

[ "$fuzz_failed" -eq 0 ] || { echo "The fuzz run found a fault (see above)."; exit 1; }
[ "$tidy_failed" -eq 0 ] || { echo "clang-tidy has findings (see above)."; exit 1; }
[ "$sanitized_status" -eq 0 ] || { echo "The tests under the sanitizers failed (see above)."; exit 1; }
exit "$status"
