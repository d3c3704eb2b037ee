#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window with data/sample.log loaded, drawn on a virtual X
# display (Xvfb), so it needs no desktop and gives the same picture on every machine.
# With "dark", docs/screenshot-dark.png: the same under GTK's dark theme (Adwaita dark, through
# Qt's GTK platform theme).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh libqt6svg6 xvfb xauth x11-utils imagemagick qt6-gtk-platformtheme
shot=docs/screenshot.png theme=
if [ "${1:-}" = dark ]; then
    shot=docs/screenshot-dark.png theme=gtk3
fi
build=build-screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target harvix
# A first start: default geometry and font, nothing remembered.
rm -f "$build/HX.ini"
mkdir -p docs

xvfb-run --auto-servernum --server-args="-screen 0 720x520x24" bash -euo pipefail -c '
    build=$1 shot=$2 theme=$3
    # No desktop theme but the one asked for: the same look wherever this runs.
    if [ -n "$theme" ]; then
        QT_QPA_PLATFORMTHEME=$theme GTK_THEME=Adwaita:dark XDG_CURRENT_DESKTOP= \
            "$build/harvix" data/sample.log &
    else
        env -u QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP= "$build/harvix" data/sample.log &
    fi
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
' screenshot "$build" "$shot" "$theme"
echo "$shot: $(identify -format '%wx%h' "$shot"), $(stat -c %s "$shot") bytes"
