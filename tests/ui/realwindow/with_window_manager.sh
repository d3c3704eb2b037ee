#!/usr/bin/env bash
# Runs a test program on a virtual X display (Xvfb) under a light window manager (openbox): for
# the few tests that need what only a real window system shows (frames, titles as the window
# manager reads them, focus, popups, real key presses and clicks).
#
#   with_window_manager.sh PROGRAM [ARGUMENTS...]
#
# HARVIX_TEST_SCREEN sets the screen's size (default 1280x1024x24).
set -euo pipefail
exec xvfb-run --auto-servernum \
    --server-args="-screen 0 ${HARVIX_TEST_SCREEN:-1280x1024x24} -nolisten tcp" \
    bash -c '
        wmlog=$(mktemp)
        openbox --sm-disable >"$wmlog" 2>&1 &
        wm=$!
        # The tests need the frames: wait until the window manager has announced itself, which a
        # loaded machine may take long to do; two minutes stand for never.
        announced=0
        for _ in $(seq 2400); do
            if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
                announced=1
                break
            fi
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.05
        done
        if [ "$announced" -ne 1 ]; then
            echo "with_window_manager: openbox did not start on $DISPLAY:" >&2
            cat "$wmlog" >&2
            kill "$wm" 2>/dev/null || true
            rm -f "$wmlog"
            exit 1
        fi
        rm -f "$wmlog"
        status=0
        QT_QPA_PLATFORM=xcb "$@" || status=$?
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
        exit "$status"
    ' with_window_manager "$@"
