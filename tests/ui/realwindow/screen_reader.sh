#!/usr/bin/env bash
# Runs screen_reader.py (or another SCRIPT) as a screen reader would meet Harvix: on a session
# bus of its own (dbus-run-session) with the accessibility bus (at-spi2-core) started on it. Run
# under with_window_manager.sh, which gives the X display, or on_wayland.sh.
#
#   screen_reader.sh HARVIX [SCRIPT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    status=0
    /usr/bin/python3 "$3" "$2" || status=$?
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    exit "$status"
' screen_reader "$here" "$1" "${2:-$here/screen_reader.py}"
