#!/usr/bin/env bash
# Builds flyby's web page into build-web/ and serves it from this machine:
# ./web.sh [--host ADDRESS] [PORT] (default 127.0.0.1 and 8000), then open
# the URL it prints (--host 0.0.0.0 serves the local network too, for a
# phone); or writes it as a static folder for any web host: ./web.sh --dist DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
    echo "usage: ./web.sh [--host ADDRESS] [PORT] | ./web.sh --dist DIR" >&2
    exit 2
}
host=127.0.0.1
port=8000
dist=""
while [ $# -gt 0 ]; do
    case $1 in
    --dist)
        [ $# = 2 ] || usage
        dist=$2
        shift 2
        ;;
    --host)
        [ $# -ge 2 ] || usage
        host=$2
        shift 2
        ;;
    --host=*)
        host=${1#--host=}
        shift
        ;;
    [0-9]*)
        port=$1
        shift
        ;;
    *) usage ;;
    esac
done
. "$here/scripts/packages.sh"
. "$here/scripts/web.sh"

ensure_packages $build_packages $web_build_packages
ensure_node
# One progress line for the build; its output goes to a log that is shown
# only when it fails.
mkdir -p "$here/build-web"
log=$here/build-web/web-build.log
printf 'Building the page in %s ... ' "$here/build-web"
if ! build_web >"$log" 2>&1; then
    echo "failed:"
    tail -n 40 "$log"
    echo "(the whole output is in $log)"
    exit 1
fi
echo "done."
if [ -n "$dist" ]; then
    dist_web "$dist"
    echo "flyby: the page is in $dist (serve .wasm as application/wasm)"
    exit 0
fi
echo "flyby: http://127.0.0.1:$port/index.html (Ctrl-C stops the server)"
if [ "$host" != 127.0.0.1 ]; then
    # The addresses a phone on the same network opens: this machine's own
    # (IPv4 ones, which http.server's IPv4 bind answers on), or the one asked for.
    if [ "$host" = 0.0.0.0 ]; then
        addresses=$(hostname -I 2>/dev/null || true)
    else
        addresses=$host
    fi
    for address in $addresses; do
        case $address in
        *:*) ;;
        *) echo "flyby: on the network: http://$address:$port/index.html" ;;
        esac
    done
    echo "flyby: anyone who reaches this machine at $host can open the page"
fi
exec python3 -m http.server "$port" --bind "$host" --directory "$here/build-web"
