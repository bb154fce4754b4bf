#!/usr/bin/env bash
# Sets up, builds and plays: ./run.sh [N] flies with N planets (default 5);
# ./run.sh --web [PORT] builds the web page and serves it (web.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--web" ]; then
    shift
    exec "$here/web.sh" "$@"
fi
. "$here/scripts/packages.sh"

ensure_packages $build_packages $window_build_packages
# One progress line for the build; its output goes to a log that is shown
# only when it fails.
mkdir -p "$here/build"
log=$here/build/run-build.log
printf 'Building flyby in %s ... ' "$here/build"
# A tree configured before (by hand, or by test.sh) keeps its settings: its
# tests stay where ctest finds them.
settings=()
if [ ! -f "$here/build/CMakeCache.txt" ]; then
    settings=(-DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF)
fi
if ! build_tree build "${settings[@]}" >"$log" 2>&1; then
    echo "failed:"
    tail -n 40 "$log"
    echo "(the whole output is in $log)"
    exit 1
fi
echo "done."
# From the directory run.sh was started in, where saves and pictures go.
exec "$here/build/flyby" "$@"
