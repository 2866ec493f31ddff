#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test headless: a short fuzz run of each
# fuzz target (built with clang and the sanitizers in build-fuzz/), then the unit tests.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Only the tests need these: access lists are set and read in them as text.
TEST_PACKAGES=(libacl1-dev)
# Only the fuzz build needs these.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
FUZZ_BUILD="$ROOT/build-fuzz"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

# The validators of the desktop entry and the AppStream metainfo.
DESKTOP_PACKAGES=(desktop-file-utils appstream)

# The browser check of converted pages: Chromium loads them, from a Python web server too,
# and xmllint parses the XML ones.
BROWSER_PACKAGES=(chromium python3 libxml2-utils)

install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
build -DOMBREL_BUILD_TESTS=ON

cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DOMBREL_BUILD_FUZZ=ON -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCH=OFF >/dev/null
TARGETS=(DetectEncoding CharsetTag Convert)
cmake --build "$FUZZ_BUILD" --parallel --target "${TARGETS[@]/#/fuzz-}"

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
[ "$fuzz_failed" -eq 0 ] || { echo "The fuzz run found a fault (see above)."; exit 1; }
exit "$status"
