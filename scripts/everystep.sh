#!/usr/bin/env bash
# Flies scripts/sametraces.sh's cases on every way of working the flight
# step that a flyby-headless has (as its --version lists them), each against
# the first, and fails unless all traces and pictures are byte-identical.
#   scripts/everystep.sh COMMAND...
# COMMAND runs flyby-headless (an emulator with its arguments may come first).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
line=$("$@" --version | sed -n 's/^flight step: .*(this build and processor: \(.*\))$/\1/p')
read -r -a paths <<<"$line"
[ ${#paths[@]} -ge 1 ] || { echo "$0: no flight steps in $* --version" >&2; exit 1; }
echo "flight steps: ${paths[*]}"
if [ ${#paths[@]} = 1 ]; then
    echo "only ${paths[0]} here: nothing to compare it with"
    exit 0
fi
failed=0
for path in "${paths[@]:1}"; do
    echo "$path against ${paths[0]}:"
    "$here/sametraces.sh" env FLYBY_STEP="${paths[0]}" "$@" -- env FLYBY_STEP="$path" "$@" ||
        failed=1
done
exit $failed
