#!/usr/bin/env bash
# The package installer's apt-get and dpkg calls wait for a busy package manager: with apt's
# own lock timeout, and trying again while another holds the package lists' or dpkg's lock;
# any other failure ends at once. A stand-in apt-get on PATH plays the busy manager.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
work=$(mktemp -d /tmp/flyby-aptwait.XXXXXX)
trap 'rm -rf "$work"' EXIT
apt_lock_retry=0
status=0
fail() {
    echo "FAILED: $*"
    status=1
}
# stand-in BUSY MESSAGE: an apt-get that fails BUSY times with MESSAGE, then succeeds,
# writing each call's arguments to calls.
standin() {
    rm -f "$work/calls" "$work/count"
    cat >"$work/apt-get" <<STANDIN
#!/bin/sh
echo "\$*" >>"$work/calls"
n=\$(cat "$work/count" 2>/dev/null || echo 0)
echo \$((n + 1)) >"$work/count"
[ "\$n" -ge $1 ] && exit 0
echo "$2" >&2
exit 100
STANDIN
    chmod +x "$work/apt-get"
}
export PATH="$work:$PATH"

cases=(
    "2|E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)|0|3"
    "1|E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)|0|2"
    "1|dpkg: error: dpkg frontend lock was locked by another process with pid 1|0|2"
    "1|E: Unable to locate package nosuchpackage|1|1"
)
for c in "${cases[@]}"; do
    IFS='|' read -r busy message want calls <<<"$c"
    standin "$busy" "$message"
    apt_waiting apt-get install -y nosuchpackage 2>"$work/err"
    got=$?
    [ $((got != 0)) = "$want" ] || fail "'$message' x$busy: status $got"
    [ "$(wc -l <"$work/calls")" = "$calls" ] || fail "'$message' x$busy: $(wc -l <"$work/calls") calls, not $calls"
    grep -qv -- '-o DPkg::Lock::Timeout=' "$work/calls" && fail "a call without apt's lock timeout"
    [ "$want" = 0 ] || grep -q 'Unable to locate' "$work/err" || fail "the error was not shown"
done
# Past the time allowed it gives up and shows the error.
standin 1000 "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)"
apt_lock_retry=1 apt_lock_wait=2 apt_waiting apt-get update 2>"$work/err" && fail "waited for ever"
grep -q 'Could not get lock' "$work/err" || fail "the lock error was not shown after the wait"
[ $status = 0 ] && echo "apt-get waits for the lock: passed"
exit $status
