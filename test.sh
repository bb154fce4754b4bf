#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once as built for users, once
# with AddressSanitizer and UndefinedBehaviorSanitizer, once with the
# software extended type and once cross-built for aarch64 under qemu-user.
# Every tree builds with warnings as errors; the sources must pass
# clang-format and clang-tidy.
set -euo pipefail
# No test may hang the run: ctest gives each at most 300 s.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/checks.sh"
. "$here/scripts/web.sh"

# arm64 first, so that the one package list update covers the cross build too.
add_arm64_architecture || true
ensure_packages $build_packages $window_build_packages $test_packages $window_test_packages \
    $check_packages $package_packages
check_format
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT # a failure below leaves no tree building
start_web # the page builds beside the native trees

build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=ON -DFLYBY_WERROR=ON
(cd "$here/build" && ctest --output-on-failure --timeout 300 -j "$(nproc)")
start_web_tests # against build/flyby-headless, in the background

# The software extended type, on x86-64 and on aarch64 (no x87 there), in
# lean trees built side by side in the background while the rest runs; each
# must fly the same traces and pictures as build/. They leave out the window,
# which flies the same run loop as flyby-headless.
cross=yes
ensure_packages $cross_packages || cross=no
# The window too where arm64's SDL2 and X11 can be had, so that the arm64
# package holds both programs (its tests that start flyby itself run only
# natively).
crosswindow=OFF
if [ $cross = yes ] && ensure_packages $cross_window_packages; then
    crosswindow=ON
elif [ $cross = yes ]; then
    echo "build-aarch64 without the window: $cross_window_packages could not be installed"
fi
softtree() {
    build_tree build-soft -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=OFF \
        -DFLYBY_WINDOW=OFF -DFLYBY_SOFT_EXTENDED=ON -DFLYBY_WERROR=ON &&
        (cd "$here/build-soft" && ctest --output-on-failure --timeout 300 -j "$(nproc)") &&
        "$here/scripts/sametraces.sh" "$here/build/flyby-headless" "$here/build-soft/flyby-headless"
}
aarch64tree() {
    build_tree build-aarch64 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=OFF -DFLYBY_WINDOW=$crosswindow \
        -DFLYBY_WERROR=ON &&
        (cd "$here/build-aarch64" && ctest --output-on-failure --timeout 300 -j "$(nproc)") &&
        "$here/scripts/sametraces.sh" "$here/build/flyby-headless" \
            qemu-aarch64 -L /usr/aarch64-linux-gnu "$here/build-aarch64/flyby-headless"
}
mkdir -p "$here/build-soft" "$here/build-aarch64"
softtree >"$here/build-soft/test.log" 2>&1 &
softjob=$!
if [ $cross = yes ]; then
    aarch64tree >"$here/build-aarch64/test.log" 2>&1 &
    crossjob=$!
fi

check_tidy build

build_tree build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLYBY_SANITIZE=ON -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON
(cd "$here/build-sanitize" &&
    ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure --timeout 300 -j "$(nproc)")

# The fuzz targets (the scenario loader, the key-script parser, whole
# headless runs, the replay reader, whole runs from replay files): clang++
# and libFuzzer, in a tree of their own that builds only them.
cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLYBY_FUZZ=ON -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON >/dev/null
cmake --build "$here/build-fuzz" --target fuzzers -j "$(nproc)"
(cd "$here/build-fuzz" && ctest --output-on-failure --timeout 300 -j "$(nproc)" --no-tests=error)

# The trees in the background.
status=0
finish_web || status=1 # the page in chromium
if wait $softjob; then
    echo "build-soft (software extended type): suite passed, same traces as build/"
else
    cat "$here/build-soft/test.log"
    echo "build-soft (software extended type) FAILED" >&2
    status=1
fi
if [ $cross = no ]; then
    echo "SKIPPED the aarch64 run: the cross packages ($cross_packages) could not be installed"
elif wait $crossjob; then
    echo "build-aarch64 (under qemu-user): suite passed, same traces as build/"
else
    cat "$here/build-aarch64/test.log"
    echo "build-aarch64 (under qemu-user) FAILED" >&2
    status=1
fi
"$here/scripts/package.sh" "$here/build" "$here/build-aarch64" || status=1 # the .deb files, from a clean root
exit $status
