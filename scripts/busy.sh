#!/usr/bin/env bash
# busy.sh -- runs a command on a machine kept busy as a player's or a
# developer's own machine is: N processes spinning at normal priority (they
# compete with the command for the processors; `nice`d ones would yield to
# everything and prove nothing) and one process writing, syncing and reading
# a 64 MB file over and over. Prints the load average before and after, and
# the command's status and time; everything it started ends with it.
#
#   scripts/busy.sh [-n N] COMMAND [ARG]...     (N spinners, 2 by default)
#
# For example: scripts/busy.sh -n 2 bash -c 'cd build && ctest -R xvfb_session --repeat until-fail:20'
set -u
spinners=2
if [ "${1:-}" = -n ]; then
  spinners=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: busy.sh [-n N] COMMAND [ARG]..." >&2; exit 2; }
churn=$(mktemp -d)
loads=()
for _ in $(seq "$spinners"); do
  (while :; do :; done) &
  loads+=($!)
done
(while :; do
  dd if=/dev/zero of="$churn/file" bs=1M count=64 conv=fsync status=none
  cat "$churn/file" >/dev/null
  sleep 1
done) &
loads+=($!)
stop() {
  kill "${loads[@]}" 2>/dev/null
  wait "${loads[@]}" 2>/dev/null
  rm -rf "$churn"
}
trap stop EXIT
trap 'exit 130' INT TERM
echo "busy: $spinners spinners at normal priority and a disk churner; load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
started=$SECONDS
"$@"
status=$?
echo "busy: the command ended with status $status after $((SECONDS - started)) s; load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit "$status"
