#!/usr/bin/env bash
# Installs what the builds for other architectures need on Debian (the
# linux-<architecture> presets): Debian's cross compiler for each, qemu's
# statically linked user-mode emulators, GoogleTest from the architecture's own package
# (multiarch), and the architecture's run-time libraries for the emulator. An
# architecture this Debian release does not ship (riscv64 before trixie)
# builds GoogleTest from its sources (googletest).
# Run as root. Safe to run again. With no arguments, every architecture.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

. "$(dirname "$0")/release-packages.sh"

architectures=("$@")
if [ "${#architectures[@]}" -eq 0 ]; then
    architectures=(arm64 armhf i386 s390x ppc64el riscv64)
fi

triplet() {
    case "$1" in
        arm64) echo aarch64-linux-gnu ;;
        armhf) echo arm-linux-gnueabihf ;;
        i386) echo i686-linux-gnu ;;
        s390x) echo s390x-linux-gnu ;;
        ppc64el) echo powerpc64le-linux-gnu ;;
        riscv64) echo riscv64-linux-gnu ;;
        *) echo "no such architecture: $1" >&2; return 1 ;;
    esac
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

need=()
installed googletest || need+=(googletest)
# localedef compiles the test locales for each architecture from the
# definitions and charmaps of the locales package.
[ -e /usr/share/i18n/locales/ru_RU ] && [ -e /usr/share/i18n/charmaps/KOI8-R.gz ] || need+=(locales)
added=false
for architecture in "${architectures[@]}"; do
    installed "g++-$(triplet "$architecture")" || need+=("g++-$(triplet "$architecture")")
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture" &&
       [ "$architecture" != "$(dpkg --print-architecture)" ]; then
        dpkg --add-architecture "$architecture"
        added=true
    fi
done
if [ "${#need[@]}" -gt 0 ] || [ "$added" = true ]; then
    apt-get update
fi
# qemu's user-mode emulators, statically linked: qemu-user-static where the
# release has it (up to Debian 13), else qemu-user, which is static from
# Debian 14 on.
if ! installed qemu-user-static && ! installed qemu-user; then
    if release_has qemu-user-static; then
        need+=(qemu-user-static)
    else
        need+=(qemu-user)
    fi
fi
# GoogleTest from the architecture's own package, where the release has it.
for architecture in "${architectures[@]}"; do
    if ! installed "libgtest-dev:$architecture"; then
        if release_has "libgtest-dev:$architecture"; then
            need+=("libgtest-dev:$architecture")
        else
            echo "no libgtest-dev for $architecture in this release: the tests build GoogleTest from its sources"
        fi
    fi
done
if [ "${#need[@]}" -gt 0 ]; then
    apt-get install -y --no-install-recommends "${need[@]}"
fi

# What the program and the tests load under the emulator: the architecture's
# own C library (with its iconv modules), C++ library and libgcc, unpacked
# into a folder of their own that qemu is told to look in first
# (cmake/linux-cross.cmake). Its own packages, not the cross compiler's copy,
# and not installed beside the machine's own, whose versions they need not
# match. The locales the tests run under are compiled there too, in the
# architecture's byte order.
# Downloads the package into the current folder: its newest version, or,
# where a mirror does not have that one (a security update it has not got
# for every architecture), the newest of the others apt knows.
download_any_version() {
    local version
    apt-get download "$1" && return 0
    for version in $(apt-cache madison "$1" | awk -F '|' '{ gsub(/ /, "", $2); print $2 }' | sort -u -r -V); do
        echo "trying $1 $version instead"
        apt-get download "$1=$version" && return 0
    done
    echo "no version of $1 could be downloaded" >&2
    return 1
}

sysroots=/usr/local/lib/dictionary-cross
next_release=trixie
for architecture in "${architectures[@]}"; do
    root=$sysroots/$architecture
    [ "$architecture" = "$(dpkg --print-architecture)" ] && continue
    [ -e "$root/.complete" ] && continue
    rm -rf "$root"
    mkdir -p "$root"
    download=$(mktemp -d)
    # apt fetches as its own user where there is one.
    chown _apt "$download" 2> /dev/null || true
    fetched=true
    if release_has "libc6:$architecture"; then
        for package in libc6 libstdc++6 libgcc-s1; do
            (cd "$download" && download_any_version "$package:$architecture") || fetched=false
        done
    else
        # Not in this release: from the next one that ships it, through an
        # apt of its own, from the machine's own Debian archive.
        echo "no libc6 for $architecture in this release: its run-time libraries come from $next_release"
        archive=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
                  awk -v release="$(. /etc/os-release && echo "$VERSION_CODENAME")" '$2 == release { print $1; exit }')
        mkdir -p "$download/lists/partial" "$download/cache/archives/partial"
        echo "deb [arch=$architecture signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $next_release main" > "$download/sources.list"
        own_apt=(-o Dir::Etc::SourceList="$download/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$download/lists" -o Dir::Cache="$download/cache"
                 -o APT::Architectures::="$architecture" -o APT::Architecture="$architecture")
        apt-get "${own_apt[@]}" update
        (cd "$download" && apt-get "${own_apt[@]}" download libc6 libstdc++6 libgcc-s1)
    fi
    # A mirror that holds none of the versions apt names (seen for s390x's
    # libc6 in Debian 13): the toolchain file then runs the programs with
    # the cross compiler's own libraries, and the folder is left unmade.
    if [ "$fetched" = false ]; then
        echo "the mirror has no $architecture C library to download: its programs run with the cross compiler's libraries (/usr/$(triplet "$architecture")), without the test locales"
        rm -rf "$download" "$root"
        continue
    fi
    for package in "$download"/*.deb; do
        dpkg-deb -x "$package" "$root"
    done
    rm -rf "$download"
    # Folders merged into /usr as on the machine itself, where a library's
    # neighbours are found from either path.
    for folder in lib lib64 lib32; do
        if [ -d "$root/$folder" ] && [ ! -L "$root/$folder" ]; then
            mkdir -p "$root/usr/$folder"
            cp -a "$root/$folder/." "$root/usr/$folder/"
            rm -rf "${root:?}/$folder"
        fi
        if [ -d "$root/usr/$folder" ] && [ ! -e "$root/$folder" ]; then
            ln -s "usr/$folder" "$root/$folder"
        fi
    done
    mkdir -p "$root/usr/lib/locale"
    order=()
    case "$architecture" in
        s390x) order=(--big-endian) ;;
    esac
    for entry in C.UTF-8:C:UTF-8 ru_RU.UTF-8:ru_RU:UTF-8 ru_RU.KOI8-R:ru_RU:KOI8-R ru_RU.IBM866:ru_RU:IBM866; do
        IFS=: read -r name source charmap <<< "$entry"
        localedef "${order[@]}" --prefix="$root" -c -i "$source" -f "$charmap" "$name"
    done
    touch "$root/.complete"
done

# A package's links that name an absolute path (ppc64el's /lib64/ld64.so.2)
# would lead out of the folder to the machine's own files, which qemu does
# not look in first, and which need not be there: each is made to lead to
# its target inside the folder. Done for folders unpacked before too.
for architecture in "${architectures[@]}"; do
    root=$sysroots/$architecture
    [ -d "$root" ] || continue
    find "$root" -type l -lname '/*' -print0 |
        while IFS= read -r -d '' link; do
            ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$root$(readlink "$link")")" "$link"
        done
done

for architecture in "${architectures[@]}"; do
    "$(triplet "$architecture")-g++" --version | head -n 1
done
"$(command -v qemu-aarch64-static || command -v qemu-aarch64)" --version | head -n 1
