#!/usr/bin/env bash
# Runs a command on a busy machine: N plain busy loops keep N cores spinning
# while it runs, and are stopped afterwards by their own process ids. The
# command's exit status is this script's.
#
# Usage: scripts/busy.sh [-n N] command [arguments...]
#   -n N   the number of busy loops; default half of the cores (at least one)
#
# Example: the test command with half of the cores taken by other work:
#   bash scripts/busy.sh bash scripts/test.sh

set -uo pipefail

loops=$(( $(nproc) / 2 ))
if [ "${1:-}" == "-n" ]; then
    loops=${2:?usage: busy.sh [-n N] command [arguments...]}
    shift 2
fi
[ "$loops" -ge 1 ] 2>/dev/null || loops=1
[ $# -gt 0 ] || { echo "usage: busy.sh [-n N] command [arguments...]" >&2; exit 2; }

pids=()
stop_loops()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    pids=()
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < loops; i++)); do
    # A subshell that only counts: no I/O, no memory, one core's worth of work.
    ( trap - INT TERM; while :; do :; done ) &
    pids+=($!)
done
echo "busy.sh: $loops busy loop(s) running (pids ${pids[*]})" >&2

"$@"
status=$?
stop_loops
exit $status
