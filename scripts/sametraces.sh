#!/usr/bin/env bash
# Flies the same cases with two builds of flyby-headless and fails unless
# their traces and pictures are byte-identical.
#   scripts/sametraces.sh REFERENCE COMMAND...
#   scripts/sametraces.sh REFERENCE... -- COMMAND...
# REFERENCE is a flyby-headless (or, before a --, the command that runs
# one); COMMAND runs the other one (an emulator with its arguments may come
# first).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 REFERENCE COMMAND..." >&2; exit 2; }
reference=("$1")
shift
for arg in "$@"; do
    if [ "$arg" = -- ]; then # the reference is a whole command
        while [ "$1" != -- ]; do
            reference+=("$1")
            shift
        done
        shift
        break
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# clock, key script, planet count
cases=(
    "1000|steps:200000|5"
    "42|steps:40000 key:54 steps:40000 key:56 steps:40000 key:53 steps:40000 key:32 steps:40000|20"
    "7|steps:100000|1"
    "99|steps:20000|0"
    "123456|steps:150000 key:57 steps:50000|12"
)
failed=0
for c in "${cases[@]}"; do
    IFS='|' read -r clock keys planets <<<"$c"
    for side in a b; do
        if [ $side = a ]; then run=("${reference[@]}"); else run=("$@"); fi
        "${run[@]}" --clock "$clock" --keys "$keys" --trace "$work/$side.trace" \
            --png "$work/$side.png" -- "$planets"
    done
    if cmp -s "$work/a.trace" "$work/b.trace" && cmp -s "$work/a.png" "$work/b.png"; then
        echo "same trace and picture: --clock $clock -- $planets ($(wc -l <"$work/a.trace") lines)"
    else
        echo "DIFFERENT trace or picture: --clock $clock --keys '$keys' -- $planets" >&2
        failed=1
    fi
done
exit $failed
