# Sourced by the installers: what this Debian release has of the packages
# they install. Not a program of its own.

# Whether the release has a version of the package at all: apt-cache show
# prints nothing, and still succeeds, for a package that others only name.
release_has() {
    [ -n "$(apt-cache show --no-all-versions "$1" 2> /dev/null)" ]
}

# Installs those of the packages that the release has, and names each that
# it does not have, whose cases the tests leave out.
install_what_the_release_has() {
    local package available=()
    for package in "$@"; do
        if release_has "$package"; then
            available+=("$package")
        else
            echo "this Debian release has no $package package: the cases that need it are left out"
        fi
    done
    if [ "${#available[@]}" -gt 0 ]; then
        apt-get install -y --no-install-recommends "${available[@]}"
    fi
}
