#!/usr/bin/env bash
# Runs a command as on a machine of fewer CPUs (two unless CPUS says
# otherwise), to see what the suite and CI cost there: in a mount namespace
# of its own, a /proc/cpuinfo that lists only those processors and a
# /sys/devices/system/cpu/online that names only them are laid over the real
# ones, and the command runs on those CPUs alone (taskset). nproc, getconf
# _NPROCESSORS_ONLN and CMake's count of cores then all say the same.
# Run as root:
#   scripts/as-small-machine.sh COMMAND [ARGUMENT...]
#   CPUS=4 scripts/as-small-machine.sh cmake --workflow --preset default
set -euo pipefail

cpus=${CPUS:-2}
available=$(nproc)
if [ "$cpus" -lt 1 ] || [ "$cpus" -gt "$available" ]; then
    echo "CPUS must be between 1 and $available" >&2
    exit 2
fi
if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi
# The first CPUs this process may use, as taskset names them.
list=$(python3 -c 'import os, sys; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:int(sys.argv[1])]))' "$cpus")

exec unshare --mount --propagation private -- bash -euo pipefail -c '
    cpus=$1 list=$2
    shift 2
    fake=$(mktemp -d)
    trap "umount /proc/cpuinfo /sys/devices/system/cpu/online 2> /dev/null || true; rm -rf \"\$fake\"" EXIT
    # The first $cpus processor entries of /proc/cpuinfo, numbered from 0.
    awk -v cpus="$cpus" "/^processor/ { n++ } n <= cpus" /proc/cpuinfo > "$fake/cpuinfo"
    echo "0-$((cpus - 1))" > "$fake/online"
    mount --bind "$fake/cpuinfo" /proc/cpuinfo
    mount --bind "$fake/online" /sys/devices/system/cpu/online
    taskset -c "$list" "$@"
' as-small-machine "$cpus" "$list" "$@"
