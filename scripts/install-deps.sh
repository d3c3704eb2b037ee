#!/usr/bin/env bash
# Installs the Debian packages Harvix needs to build, run and test; skips what is there.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libsimpleini-dev fonts-liberation fontconfig
          xdg-utils libqt6svg6 qt6-wayland zlib1g-dev liblzma-dev libzstd-dev libbz2-dev libisal-dev
          libpcre2-dev libsimdjson-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
