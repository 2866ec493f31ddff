# SPDX-License-Identifier: GPL-3.0-or-later
# For the fuzz build: everything compiled with the address and undefined-behaviour
# sanitizers and libFuzzer's coverage, any sanitizer report fatal. scripts/test.sh also
# builds the unit tests there and runs them under the sanitizers.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "OMBREL_BUILD_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
endif()
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
