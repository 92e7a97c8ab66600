#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from debian/, as
# Debian builds its own: dpkg-buildpackage in a copy of the tree (the files
# git knows, without any build folder) inside the build folder, which gets
# the .dsc, the source tarball, the .deb and -dbgsym .deb, the .buildinfo and
# the .changes. DEB_BUILD_OPTIONS is honoured (nocheck, parallel=N); the
# tests run on all cores unless it says otherwise. With an ARCHITECTURE
# other than the machine's, the binary packages are cross-built for it as
# Debian cross-builds (dpkg-buildpackage -a, profiles cross and nocheck: the
# tests of a cross build run under the emulator, in the linux-<architecture>
# presets). Run as
#   packaging/build_deb.sh SOURCE BUILD [ARCHITECTURE]
set -euo pipefail

source_dir=$1
build_dir=$2
architecture=${3:-$(dpkg --print-architecture)}
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree="$build_dir/dictionary-$version"
rm -rf "$tree" "$build_dir"/dictionary_"$version"* "$build_dir"/dictionary-dbgsym_"$version"*
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && xargs -0 cp --parents -t "$tree")
else
    (cd "$source_dir" && tar -c --exclude='./build*' .) | tar -x -C "$tree"
fi
case " ${DEB_BUILD_OPTIONS:-} " in
    *" parallel="*) ;;
    *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
cross=()
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    cross=(-a "$architecture" -Pcross,nocheck)
    export DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck"
fi
(cd "$tree" && dpkg-buildpackage -us -uc "${cross[@]}")
rm -rf "$tree"
ls "$build_dir"/dictionary_"$version"* "$build_dir"/dictionary-dbgsym_"$version"*
