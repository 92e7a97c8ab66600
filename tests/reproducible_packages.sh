#!/usr/bin/env bash
# Builds the packages twice from the same sources and fails on any difference
# between the two builds' bytes, showing diffoscope's account of it. The two
# builds differ in all that a builder's machine may: the folder the sources
# are in (its name and its depth), the umask, the time zone, the locale, the
# user (where this runs as root), the time of the build, and the order in
# which the file system lists a folder's entries (the second build's tree is
# seen through disorderfs, which shuffles them, as reprotest's fileordering
# does; where it or FUSE is missing, the run says so). Run as
#   tests/reproducible_packages.sh [PACKAGE...]
# from anywhere in the tree; each PACKAGE given (one built before, elsewhere)
# must be the same bytes as well; it needs what the package presets need
# (dpkg-dev and debhelper, the cross compilers, the arm64 libraries) and
# diffoscope to explain a difference. The Debian packages compared are the
# program's and its -dbgsym, for this machine and for arm64; the .buildinfo
# records the build's time and folder by design.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/.." && pwd)
given=()
for package in "$@"; do
    given+=("$(realpath "$package")")
done
work=$(mktemp -d)
mounted=""
trap '[ -z "$mounted" ] || fusermount -u "$mounted"; rm -rf "$work"' EXIT
chmod 755 "$work"

# The tree as git sees it, without any build folder, copied into $1.
copy_tree() {
    mkdir -p "$1"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && xargs -0 cp --parents -t "$1")
}

# Builds the packages in $1, each workflow run by the command that follows
# (env with the build's variables, perhaps as another user); the packages go
# to $1/out.
build_in() {
    local tree=$1
    shift
    (
        cd "$tree"
        "$@" cmake --workflow --preset package
        "$@" cmake --workflow --preset package-windows
        "$@" cmake --workflow --preset package-arm64
    ) > "$tree.log" 2>&1 || { cat "$tree.log" >&2; echo "the build in $tree failed" >&2; return 1; }
    mkdir "$tree/out"
    cp "$tree"/build-package/dictionary_*.deb "$tree"/build-package/dictionary-dbgsym_*.deb \
        "$tree"/build-package-arm64/dictionary_*.deb "$tree"/build-package-arm64/dictionary-dbgsym_*.deb \
        "$tree"/build-windows/dictionary-*-win32.zip "$tree/out/"
}

first="$work/a/dictionary"
second="$work/another-folder/further/down/src"
copy_tree "$first"
if command -v disorderfs > /dev/null 2>&1 && [ -c /dev/fuse ]; then
    copy_tree "$work/listed/src"
    mkdir -p "$(dirname "$second")"
    [ "$(id -u)" -ne 0 ] || chown -R nobody "$work/listed"
    disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$work/listed" "$(dirname "$second")"
    mounted=$(dirname "$second")
    echo "the second build's tree lists its folders' entries shuffled (disorderfs)"
else
    copy_tree "$second"
    echo "the second build's tree lists its folders as the file system does: disorderfs or /dev/fuse is missing"
fi

# Without the package's tests (nocheck): a build with them makes the same
# bytes, and they are not what this compares.
umask 022
build_in "$first" env DEB_BUILD_OPTIONS=nocheck TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8

# The second build a while later, as someone else where this is root (in a
# folder of theirs, with no home of their own).
sleep 2
as_user=()
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
    chown -R nobody "$work/another-folder"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
umask 002
build_in "$second" "${as_user[@]}" env DEB_BUILD_OPTIONS=nocheck HOME="$work/another-folder" TZ=Asia/Tokyo LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
umask 022

different=0
# Compares package $1 with $2, as $3 names the second.
compare() {
    local name
    name=$(basename "$1")
    if [ ! -f "$2" ]; then
        echo "$name: $3 made no such package" >&2
        different=1
    elif cmp -s "$1" "$2"; then
        echo "$name: the same bytes as $3 ($(sha256sum < "$1" | cut -c1-16)...)"
    else
        echo "$name: $3 differs" >&2
        different=1
        if command -v diffoscope > /dev/null 2>&1; then
            diffoscope --text - "$1" "$2" >&2 || true
        else
            echo "(diffoscope is not installed: apt-get install diffoscope)" >&2
        fi
    fi
}
for package in "$first"/out/*; do
    compare "$package" "$second/out/$(basename "$package")" "the second build"
done
for package in "${given[@]}"; do
    compare "$first/out/$(basename "$package")" "$package" "$package"
done
exit "$different"
