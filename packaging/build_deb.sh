#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from debian/, as
# Debian builds its own: dpkg-buildpackage in a copy of the tree (the files
# git knows, without any build folder) inside the build folder, which gets
# the .dsc, the source tarball, the .deb and -dbgsym .deb, the .buildinfo and
# the .changes. DEB_BUILD_OPTIONS is honoured (nocheck, parallel=N); the
# tests run on all cores unless it says otherwise. Run as
#   packaging/build_deb.sh SOURCE BUILD
set -euo pipefail

source_dir=$1
build_dir=$2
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
(cd "$tree" && dpkg-buildpackage -us -uc)
rm -rf "$tree"
ls "$build_dir"/dictionary_"$version"* "$build_dir"/dictionary-dbgsym_"$version"*
