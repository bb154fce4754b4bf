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
build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF
exec "$here/build/flyby" "$@"
