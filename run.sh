#!/usr/bin/env bash
# Sets up, builds and plays: ./run.sh [N] flies with N planets (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"

ensure_packages $build_packages $window_build_packages
build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF
exec "$here/build/flyby" "$@"
