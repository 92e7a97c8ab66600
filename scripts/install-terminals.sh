#!/usr/bin/env bash
# Installs what the terminals cases need on Debian: a virtual X screen and
# its keyboard layouts, the X tools that type and paste there, the terminal
# emulators the cases run the program in, the multiplexers run inside
# xterm, neovim, whose terminal the pastes are tried in too, and dtach,
# which a case attaches to a session started detached;
# python3-pyte, the terminal model that renders the screens of the cases
# that hold the word's line against the kernel's line mode. Mesa's software
# renderer draws for the emulators that use OpenGL;
# xfonts-base has the fonts zutty asks for. Run as root. Safe to run again.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

. "$(dirname "$0")/release-packages.sh"

packages=(xvfb x11-xkb-utils xdotool xclip xfonts-base fonts-dejavu-core libgl1-mesa-dri
          xterm rxvt-unicode kitty alacritty sakura qterminal stterm mlterm zutty tmux screen dtach neovim
          python3 python3-pyte)
need=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || need+=("$package")
done

if [ "${#need[@]}" -gt 0 ]; then
    apt-get update
    # An emulator this release does not have (mlterm from Debian 13 on) is
    # left out; the tests leave its cases out too, and say why.
    install_what_the_release_has "${need[@]}"
fi

for package in "${packages[@]}"; do
    dpkg-query -W -f='${Package} ${Version}\n' "$package" 2> /dev/null || true
done
