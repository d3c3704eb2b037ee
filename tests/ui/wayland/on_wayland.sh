#!/usr/bin/env bash
# Runs a test program as a native Wayland client: under weston's headless backend, started on a
# socket of its own in a runtime folder of its own, so that it needs no desktop and meets no
# other compositor.
#
#   on_wayland.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
runtime=$(mktemp -d "${TMPDIR:-/tmp}/harvix-wayland.XXXXXX")
chmod 700 "$runtime"
socket=harvix-test-$$
weston_pid=
finish() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap finish EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --no-config \
    --width=1280 --height=1024 --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# A loaded machine may take long to start it; two minutes stand for never.
for _ in $(seq 2400); do
    [ -S "$runtime/$socket" ] && break
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "on_wayland.sh: weston did not start:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    sleep 0.05
done
[ -S "$runtime/$socket" ] || { echo "on_wayland.sh: no Wayland socket" >&2; exit 1; }
status=0
# The headless backend has no seat (no keyboard, no pointer), and Qt 6.4's Wayland text-input
# context then crashes in QWaylandInputDevice::textInput() as soon as a field draws its cursor;
# a desktop session always has a seat. Qt's plain compose input context stands in.
env -u DISPLAY QT_IM_MODULE=compose XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    "$@" || status=$?
exit "$status"
