#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once as built for users, once
# with AddressSanitizer and UndefinedBehaviorSanitizer. Every tree builds with
# warnings as errors; the sources must pass clang-format and clang-tidy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/checks.sh"
. "$here/scripts/web.sh"

ensure_packages $build_packages $window_build_packages $test_packages $window_test_packages \
    $check_packages
check_format
start_web # the page builds beside the native trees

build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=ON -DFLYBY_WERROR=ON
check_tidy build
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)")

build_tree build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLYBY_SANITIZE=ON -DFLYBY_WERROR=ON
(cd "$here/build-sanitize" &&
    ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$(nproc)")

# The fuzz targets (the scenario loader, the key-script parser): clang++ and
# libFuzzer, in a tree of its own that builds only them.
cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLYBY_FUZZ=ON -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON >/dev/null
cmake --build "$here/build-fuzz" --target scenario_fuzz keyscript_fuzz -j "$(nproc)"
(cd "$here/build-fuzz" && ctest --output-on-failure --no-tests=error)

finish_web # the page in chromium, against build/flyby-headless
