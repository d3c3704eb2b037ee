#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window with data/sample.log loaded, drawn on a virtual X
# display (Xvfb), so it needs no desktop and gives the same picture on every machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh libqt6svg6 xvfb xauth x11-utils imagemagick
build=build-screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target harvix
# A first start: default geometry and font, nothing remembered.
rm -f "$build/HX.ini"
mkdir -p docs

xvfb-run --auto-servernum --server-args="-screen 0 720x520x24" bash -euo pipefail -c '
    build=$1 shot=$2
    # No desktop theme: the same look wherever this runs.
    env -u QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP= "$build/harvix" data/sample.log &
    app=$!
    trap "kill $app 2>/dev/null || true" EXIT
    for _ in $(seq 100); do
        xwininfo -name Harvix >/dev/null 2>&1 && break
        sleep 0.2
    done
    sleep 1 # let the window paint
    info=$(xwininfo -name Harvix)
    field() { sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p" <<<"$info"; }
    geometry="$(field Width)x$(field Height)+$(field "Absolute upper-left X")+$(field "Absolute upper-left Y")"
    import -window root -crop "$geometry" +repage -strip -colors 256 -define png:compression-level=9 "PNG8:$shot"
' screenshot "$build" docs/screenshot.png
echo "docs/screenshot.png: $(identify -format '%wx%h' docs/screenshot.png), $(stat -c %s docs/screenshot.png) bytes"
