#!/usr/bin/env bash
# The README's two commands on the system a newcomer has: a fresh minimal
# Debian (variant minbase: no locale set, no locales package, no man-db) of
# the release this machine runs, or of the release named (trixie, forky,
# sid), from the mirror its apt is configured with.
# The project is cloned into it, and the README's commands run there word for
# word, as root with no LANG: the run command on a pseudo-terminal, typed at
# (a word, a key; the Russian texts must read as UTF-8 and the status be 0),
# then the test command, which must pass. Before them, on the system as it
# was made, the Debian source package builds with build-essential and its
# Build-Depends alone. Run as root, as
#   tests/fresh_debian.sh [RELEASE]
# from anywhere in the tree; it needs mmdebstrap and python3. Nothing is kept
# between runs: the system is made anew each time, and its mounts go with it
# on every way out.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/.." && pwd)

run_command=$("$source_dir/tests/readme_commands.sh" show run)
test_command=$("$source_dir/tests/readme_commands.sh" show test)

# The mounts are this script's own: it runs in a mount namespace of its own,
# so that they end with it however it ends, and it unmounts them itself too.
if [ -z "${DICTIONARY_FRESH_NAMESPACE:-}" ]; then
    exec env DICTIONARY_FRESH_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
fi

# The mirror of this release's packages, its updates and its security
# updates, as this machine's apt has them (apt's sources, whatever their
# format), for the native architecture; for another release (the first
# argument: trixie, forky, sid), the same sites with that release's
# suites. The archive may serve a testing or unstable Release file past its
# Valid-Until: for those, apt is told not to check it.
. /etc/os-release
architecture=$(dpkg --print-architecture)
release=${1:-$VERSION_CODENAME}
mirrors=()
while read -r site suite; do
    suite=$release${suite#"$VERSION_CODENAME"}
    if [ "$release" = sid ] && [ "$suite" != sid ]; then
        continue
    fi
    mirrors+=("deb $site $suite main")
done < <(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT) $(ARCHITECTURE)' 'Created-By: Packages' |
    awk -v codename="$VERSION_CODENAME" -v arch="$architecture" \
        '$3 == "main" && $4 == arch && ($2 == codename || $2 == codename "-updates" || $2 == codename "-security") { print $1, $2 }' |
    sort -u)
if [ "${#mirrors[@]}" -eq 0 ]; then
    echo "apt has no source for $VERSION_CODENAME's main packages (run apt-get update)" >&2
    exit 1
fi
apt_options=()
case $release in
    forky | sid) apt_options=(--aptopt='Acquire::Check-Valid-Until "false"') ;;
esac

work=$(mktemp -d)
root="$work/root"
unmount() {
    for point in dev/pts dev sys proc; do
        if mountpoint -q "$root/$point"; then
            umount -l "$root/$point"
        fi
    done
    rm -rf "$work"
}
trap unmount EXIT

started=$SECONDS
mmdebstrap --variant=minbase --quiet "${apt_options[@]}" "$release" "$root" "${mirrors[@]}"
echo "fresh $release ($architecture, minbase) made in $((SECONDS - started)) s from ${mirrors[*]}"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

git clone --quiet --no-local "$source_dir" "$root/root/dictionary"

# A root shell of the fresh system, in the project's folder, with the
# environment a login there has: no LANG, no LC_*.
in_fresh_system=(chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    /bin/bash -c 'cd /root/dictionary && eval "$1"' bash)

# First, on the system as it was made: the Debian source package builds
# with build-essential and what apt-get build-dep installs from
# debian/control, nothing else, its tests included.
git clone --quiet --no-local "$source_dir" "$root/root/package/dictionary"
started=$SECONDS
if ! "${in_fresh_system[@]}" 'cd /root/package/dictionary && apt-get update &&
        apt-get install -y --no-install-recommends build-essential && apt-get build-dep -y ./ &&
        DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc' < /dev/null > "$work/package.log" 2>&1; then
    tail -n 100 "$work/package.log" >&2
    echo "the Debian package did not build on the fresh system with its Build-Depends" >&2
    exit 1
fi
grep -E 'tests passed|tests failed' "$work/package.log"
echo "the Debian package: built on the fresh system with build-essential and its Build-Depends in $((SECONDS - started)) s"

started=$SECONDS
python3 "$source_dir/tests/fresh_debian_run.py" "${in_fresh_system[@]}" "$run_command"
echo "the README's run command: answered on a terminal in $((SECONDS - started)) s"

started=$SECONDS
if ! "${in_fresh_system[@]}" "$test_command" < /dev/null > "$work/test.log" 2>&1; then
    tail -n 100 "$work/test.log" >&2
    echo "the README's test command failed on the fresh system" >&2
    exit 1
fi
# ctest's account: cases run, skipped, failed; and why cases were skipped,
# each reason once, as the cases gave it.
grep -E 'tests passed|tests failed' "$work/test.log"
echo "skipped: $(grep -c ' (Skipped)$' "$work/test.log" || true) cases, for these reasons:"
# A GoogleTest case gives its reason on the line after "Skipped"; a script's
# (the oracle's) is its line naming the installer.
awk 'previous ~ /: Skipped$/ || (/installs what is missing\)$/ && previous !~ /: Skipped$/) { print } { previous = $0 }' \
    "$root/root/dictionary/build/Testing/Temporary/LastTest.log" | sort | uniq -c
echo "the README's test command: passed on the fresh system in $((SECONDS - started)) s"

# The README's commands that install the program into /usr/local and remove
# it again, on a system that lacks the folders the install makes
# (/usr/local/share/doc, the man pages' folders): it answers from there,
# and the system is left as it was found, to the folder.
if ! "${in_fresh_system[@]}" 'tests/readme_commands.sh install' < /dev/null > "$work/install.log" 2>&1; then
    tail -n 30 "$work/install.log" >&2
    echo "the README's install and remove commands failed on the fresh system" >&2
    exit 1
fi
tail -n 1 "$work/install.log"

# With DICTIONARY_FRESH_CONTRIBUTOR=1, what a contributor does next on the
# same system: each installer in scripts/, the clang preset's build with the
# release's clang, and, where no case may skip for what an installer should
# have given (DICTIONARY_NO_SKIPS), the heavy groups (the release's terminal
# emulators, its Wine) and the cases the README's test command skipped; and
# the package built above, judged by the release's own lintian (pedantic,
# info tags too: only what debian/ overrides with a reason may be left) and
# tested by its own autopkgtest.
if [ "${DICTIONARY_FRESH_CONTRIBUTOR:-}" = 1 ]; then
    started=$SECONDS
    for installer in "$source_dir"/scripts/install-*.sh; do
        name=scripts/$(basename "$installer")
        if ! "${in_fresh_system[@]}" "bash $name" < /dev/null > "$work/installer.log" 2>&1; then
            tail -n 50 "$work/installer.log" >&2
            echo "$name failed on the fresh system" >&2
            exit 1
        fi
        grep -E '^this Debian release has no|^the mirror has no' "$work/installer.log" || true
        echo "$name: passed"
    done
    # The release's own clang builds the program and the cases, warnings as
    # errors.
    if ! "${in_fresh_system[@]}" 'clang++ --version | head -n 1 && cmake --preset clang && cmake --build --preset clang' \
            < /dev/null > "$work/clang.log" 2>&1; then
        tail -n 30 "$work/clang.log" >&2
        echo "the clang preset did not build on the fresh system" >&2
        exit 1
    fi
    head -n 1 "$work/clang.log"
    echo "the installers and the clang build: passed on the fresh system in $((SECONDS - started)) s"

    # The cases that need what the installers give, with everything
    # installed: the program in the release's own terminal emulators on a
    # virtual X screen, the Windows program in its Wine (their versions are
    # not this machine's), and those the README's test command skipped.
    started=$SECONDS
    skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$work/test.log" | paste -s -d '|')
    again=true
    if [ -n "$skipped" ]; then
        again='ctest --preset default --output-on-failure -R "^($2)\$"'
    fi
    if ! "${in_fresh_system[@]}" "cmake --preset default && cmake --build --preset default &&
            export DICTIONARY_NO_SKIPS=1 && ctest --preset ci --output-on-failure && $again" "$skipped" \
            < /dev/null > "$work/all.log" 2>&1; then
        grep -E -A 12 ': Failure$|\*\*\*(Failed|Timeout)|Not Run' "$work/all.log" | tail -n 200 >&2
        echo "the cases failed on the fresh system with everything installed" >&2
        exit 1
    fi
    grep -E 'tests passed|tests failed' "$work/all.log"
    echo "the heavy groups and the cases skipped before: passed with the release's emulators and Wine in $((SECONDS - started)) s"

    started=$SECONDS
    if ! "${in_fresh_system[@]}" 'cd /root/package && apt-get install -y --no-install-recommends lintian autopkgtest &&
            dictionary/packaging/lintian.sh --pedantic dictionary_*.changes &&
            autopkgtest --output-dir /root/package/autopkgtest dictionary_*.changes -- null' \
            < /dev/null > "$work/checks.log" 2>&1; then
        tail -n 50 "$work/checks.log" >&2
        echo "lintian or autopkgtest failed on the fresh system" >&2
        exit 1
    fi
    sed -n '/^I: \|^P: \|^W: \|^E: /p' "$work/checks.log"
    cat "$root/root/package/autopkgtest/summary"
    echo "lintian (pedantic, info) and autopkgtest: passed on the fresh system in $((SECONDS - started)) s"
fi
