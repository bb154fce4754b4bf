#!/usr/bin/env bash
# Builds flyby's web page into build-web/ and serves it from this machine:
# ./web.sh [PORT] (default 8000), then open the URL it prints.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/web.sh"

ensure_packages $build_packages $web_build_packages
ensure_node
build_web
port=${1:-8000}
echo "flyby: http://127.0.0.1:$port/index.html (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here/build-web"
