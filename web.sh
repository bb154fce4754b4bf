#!/usr/bin/env bash
# Builds flyby's web page into build-web/ and serves it from this machine:
# ./web.sh [PORT] (default 8000), then open the URL it prints; or writes
# it as a static folder for any web host: ./web.sh --dist DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/web.sh"

ensure_packages $build_packages $web_build_packages
ensure_node
build_web
if [ "${1:-}" = --dist ]; then
    [ $# = 2 ] || { echo "usage: ./web.sh --dist DIR" >&2; exit 2; }
    dist_web "$2"
    echo "flyby: the page is in $2 (serve .wasm as application/wasm)"
    exit 0
fi
port=${1:-8000}
echo "flyby: http://127.0.0.1:$port/index.html (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here/build-web"
