#!/usr/bin/env bash
# Installs what making and trying the packages needs on Debian (the
# package, package-arm64 and package-windows presets, and packaging/):
# dpkg-buildpackage (dpkg-dev) and debhelper; the arm64 package is
# cross-built as Debian cross-builds, with the cross compilers and the
# target's C and C++ development packages (the C++ one of the release's
# g++), whose libraries dpkg-shlibdeps reads the package's dependencies
# from; Info-ZIP's zip and unzip; lintian, autopkgtest and man-db, whose man
# finds the installed pages; reprotest, which builds the packages twice
# under varied conditions (disorderfs and faketime for two of them), and
# diffoscope, which explains a difference between the builds. Run as root.
# Safe to run again.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
fi
apt-get update
apt-get install -y --no-install-recommends dpkg-dev debhelper lintian autopkgtest man-db zip unzip \
    diffoscope-minimal disorderfs reprotest faketime crossbuild-essential-arm64 libc6-dev:arm64 \
    "libstdc++-$(g++ -dumpversion | cut -d. -f1)-dev:arm64"

dpkg-buildpackage --version | head -n 1
lintian --version
