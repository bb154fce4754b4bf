#!/usr/bin/env bash
# Sets up, builds and plays: ./run.sh [N] flies with N planets (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"

ensure_packages $build_packages
build_tree build -DCMAKE_BUILD_TYPE=Release -DFLYBY_TESTS=OFF -DFLYBY_BENCH=OFF

# No window yet: render a flight of 300 000 steps to a picture.
"$here/build/flyby-headless" --keys 'steps:300000' --png "$here/flyby.png" -- "$@"
echo "The flight is in $here/flyby.png"
