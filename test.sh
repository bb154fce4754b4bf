#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once as built for users, once
# with AddressSanitizer and UndefinedBehaviorSanitizer (clang++, the libFuzzer
# targets in the same tree), once with the software extended type, once
# cross-built for aarch64 under qemu-user, and the page in chromium; then the
# Debian packages. Every tree builds with warnings as errors; the sources
# must pass clang-format and clang-tidy.
#
# On a small machine the run is bound by the processor: every tree's make
# draws from one pool of job slots, as many as there are cores, instead of
# each taking all of them; what only the later trees need is installed while
# build/ compiles.
set -euo pipefail
# No test may hang the run: ctest gives each at most 300 s.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/checks.sh"
. "$here/scripts/web.sh"
. "$here/scripts/package.sh"
start=$SECONDS
elapsed() { echo "$((SECONDS - start)) s"; }

# arm64 first, so that the one package list update covers the cross build too.
add_arm64_architecture || true
ensure_packages $build_packages $window_build_packages $test_packages $window_test_packages \
    $check_packages
# The rest in the background: each group's outcome in build/installs.env.
mkdir -p "$here/build"
installed=$here/build/installs.env
{
    ensure_packages $package_packages >&2 && echo packaging=yes || echo packaging=no
    ensure_packages $cross_packages >&2 && echo cross=yes || echo cross=no
    ensure_packages $cross_window_packages >&2 && echo crosswindow=ON || echo crosswindow=OFF
    web_install # the page's tools and its browser
} >"$installed" 2>"$here/build/installs.log" &
installjob=$!
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT # a failure below leaves no tree building

check_format
share_cores

# background LOG FUNCTION: runs FUNCTION in the background, its output in
# LOG (under the top of the tree); finish FUNCTION WHAT prints its outcome,
# and its output when it failed.
declare -A job joblog
background() {
    mkdir -p "$(dirname "$here/$1")"
    "$2" >"$here/$1" 2>&1 &
    job[$2]=$!
    joblog[$2]=$here/$1
}
finish() {
    if wait "${job[$1]}"; then
        echo "$2: passed"
        retried "${joblog[$1]}"
    else
        cat "${joblog[$1]}"
        echo "$2 FAILED (${joblog[$1]#"$here/"})" >&2
        return 1
    fi
}
# ctest over the tree $1 with further ctest options. A test that fails is run once more,
# since the window's tests time what they see and a machine building four trees at once
# can starve one; each such test is named (retried), not hidden.
tests_of() {
    local tree=$1
    shift
    (cd "$here/$tree" && ctest --output-on-failure --timeout 300 -j "$(nproc)" \
        --repeat until-pass:2 "$@")
}
retried() {
    grep -h 'Test *#[0-9]*: .*\*\*\*\(Failed\|Timeout\)' "$@" 2>/dev/null |
        sed 's/^.*Test *#[0-9]*: \([^ ]*\) .*/  \1 failed once and passed when run again/' || true
    # The page's tests left out, each with its reason (node's TAP marks them).
    grep -h '^ *ok [0-9]* - .* # SKIP ' "$@" 2>/dev/null |
        sed 's/^ *ok [0-9]* - \(.*\) # SKIP \(.*\)$/  SKIPPED: \1: \2/' || true
}

build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=ON -DFLYBY_WERROR=ON
echo "build/ built ($(elapsed))"

# clang-tidy over build/'s program sources.
tidy() { check_tidy build; }
background build/tidy.log tidy

# AddressSanitizer and UndefinedBehaviorSanitizer over the tests and the fuzz
# targets (the scenario loader, the key-script parser, whole headless runs,
# the replay reader, whole runs from replay files), all built by clang++ in
# one tree, the libraries instrumented once for both.
sanitized() {
    build_tree build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DFLYBY_SANITIZE=ON -DFLYBY_FUZZ=ON -DFLYBY_BENCH=OFF -DFLYBY_WERROR=ON \
        -DFLYBY_HOST_TOOLS="$here/build/host" &&
        ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            tests_of build-sanitize
}
background build-sanitize/test.log sanitized

# The software extended type, on x86-64 and on aarch64 (no x87 there), in
# lean trees; each must fly the same traces and pictures as build/. They
# leave out the window, which flies the same run loop as flyby-headless,
# except that the arm64 package holds both programs where arm64's SDL2 and
# X11 can be had (the tests that start flyby itself run only natively).
soft() {
    build_tree build-soft -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=OFF \
        -DFLYBY_WINDOW=OFF -DFLYBY_SOFT_EXTENDED=ON -DFLYBY_WERROR=ON \
        -DFLYBY_HOST_TOOLS="$here/build/host" &&
        tests_of build-soft &&
        "$here/scripts/sametraces.sh" "$here/build/flyby-headless" "$here/build-soft/flyby-headless"
}
background build-soft/test.log soft

tests_of build | tee "$here/build/test.log" | grep -v -e '^ *Start ' -e 'Test *#.*Passed'
retried "$here/build/test.log"
echo "build/ tested ($(elapsed))"

# What was installed in the background decides the trees that need it.
wait $installjob || true
cat "$here/build/installs.log"
cross=no crosswindow=OFF packaging=no web=nobuild
. "$installed"

aarch64() {
    build_tree build-aarch64 -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=ON -DFLYBY_BENCH=OFF \
        -DFLYBY_WINDOW=$crosswindow -DFLYBY_WERROR=ON -DFLYBY_HOST_TOOLS="$here/build/host" &&
        tests_of build-aarch64 &&
        "$here/scripts/sametraces.sh" "$here/build/flyby-headless" \
            qemu-aarch64 -L /usr/aarch64-linux-gnu "$here/build-aarch64/flyby-headless"
}
if [ $cross = yes ]; then
    [ $crosswindow = ON ] ||
        echo "build-aarch64 without the window: $cross_window_packages could not be installed"
    background build-aarch64/test.log aarch64
fi

# The page: its build with emscripten and its tests in chromium against
# build/flyby-headless, which mostly wait on the browser.
page() { FLYBY_HOST_TOOLS=$here/build/host web_build_and_test; }
background build-web/test.log page

# The amd64 package from build/, beside the rest, and the same bytes once more from the
# source tarball, built without git in a folder of its own.
native_package() {
    package_tree "$here/build" "$here/build/flyby-headless" && reproducible_package "$here/build"
}
if [ $packaging = yes ]; then
    background build/package/test.log native_package
fi

status=0
finish tidy "clang-tidy" || status=1
finish sanitized "build-sanitize (sanitizers and fuzz targets)" || status=1
finish soft "build-soft (software extended type, same traces as build/)" || status=1
finish page "the page (build-web/ and its tests in chromium)" || status=1
if [ $packaging = no ]; then
    echo "SKIPPED the Debian packages: $package_packages could not be installed"
else
    finish native_package "the amd64 package" || status=1
fi
if [ $cross = no ]; then
    echo "SKIPPED the aarch64 run and the arm64 package: the cross packages" \
        "($cross_packages) could not be installed"
elif finish aarch64 "build-aarch64 (under qemu-user, same traces as build/)"; then
    package_tree "$here/build-aarch64" "$here/build/flyby-headless" \
        qemu-aarch64 -L /usr/aarch64-linux-gnu || status=1
else
    status=1
fi
echo "./test.sh: $( [ $status = 0 ] && echo passed || echo FAILED ) in $(elapsed)"
exit $status
