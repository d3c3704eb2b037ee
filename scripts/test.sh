#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the plain build, then the
# whole suite again under AddressSanitizer and UBSan, then a short fuzzing pass.
set -euo pipefail
cd "$(dirname "$0")/.."
# python3 and chromium: what a browser and a strict HTML parser read from a bookmark file;
# python3 also reads back harvix-cli's JSON and CSV, and parallel runs the README's recipe.
# bash-completion, zsh, fish: each shell runs harvix-cli's completions.
# openssh-server, openssh-client, rsync, iproute2: the README's recipe across two hosts (two
# ssh servers on loopback addresses).
# xvfb, xauth, openbox, xdotool, x11-utils: the real-window tests (a virtual X display with a
# window manager, driven and read through the window system).
# dbus, at-spi2-core, python3-pyatspi: the window as a screen reader reads it (AT-SPI).
# weston: a headless Wayland compositor, for the window as a native Wayland client.
# qt6-gtk-platformtheme: the window under GTK's dark theme.
scripts/install-deps.sh clang-14 libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file lintian \
    python3 chromium xvfb xauth openbox xdotool x11-utils parallel gzip xz-utils zstd bzip2 \
    dbus at-spi2-core python3-pyatspi weston qt6-gtk-platformtheme bash-completion zsh fish \
    openssh-server openssh-client rsync iproute2
export QT_QPA_PLATFORM=offscreen
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j2
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j2
# A short fuzzing pass over the scanner, the text reader, the settings file, the option parser,
# the shortcut and desktop link writers and the bookmark merger.
scripts/fuzz.sh --ci
