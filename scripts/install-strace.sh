#!/usr/bin/env bash
# Installs strace on Debian, whose fault injection fails each system call of
# a run in turn for the cases of tests/system_calls_test.cpp. Run as root.
# Safe to run again.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

if ! command -v strace >/dev/null 2>&1; then
    apt-get update
    apt-get install -y --no-install-recommends strace
fi

strace --version | head -n 1
