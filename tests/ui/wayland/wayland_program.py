#!/usr/bin/python3
"""The harvix program itself as a native Wayland client (run by on_wayland.sh, through
screen_reader.sh for the accessibility bus): started with a log it maps its window and lists
the log's addresses, File > Exit pressed through AT-SPI ends it with status 0, and the Wayland
platform plugin says nothing (no word of a position it cannot have).

    wayland_program.py HARVIX
"""

import os
import shutil
import subprocess
import sys
import tempfile

# The screen reader test's helpers: its checks and its ways through the accessible tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "realwindow"))
import screen_reader as sr  # noqa: E402


def main():
    if not os.environ.get("WAYLAND_DISPLAY") or os.environ.get("QT_QPA_PLATFORM") != "wayland":
        print("wayland_program.py: run it under on_wayland.sh", file=sys.stderr)
        return 1
    folder = tempfile.mkdtemp(prefix="harvix-wayland-")
    program = shutil.copy(sys.argv[1], os.path.join(folder, "harvix"))
    log = os.path.join(folder, "access.log")
    with open(log, "w") as out:
        out.write("http://alpha.example/a\nhttp://beta.example/b\n")
    sr.screen_reader_on()
    environment = dict(os.environ, HOME=folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    errors = os.path.join(folder, "stderr.txt")
    with open(errors, "w") as err:
        harvix = subprocess.Popen([program, log], env=environment, stderr=err)
    try:
        run(harvix)
    finally:
        if harvix.poll() is None:
            harvix.kill()
        harvix.wait()
        with open(errors) as err:
            said = err.read()
        sys.stderr.write(said)
        platform = [line for line in said.splitlines()
                    if "qt.qpa" in line or "wayland" in line.lower()]
        sr.check(not platform, f"the platform plugin says nothing ({platform})")
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(sr.passes)} passed, {len(sr.failures)} failed")
    return 1 if sr.failures else 0


def run(harvix):
    def application():
        for app in sr.pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Harvix":
                return app
        return None

    app = sr.wait_for(application)
    if not sr.check(app is not None, "Harvix shows in the accessible desktop"):
        return
    frame = sr.wait_for(lambda: sr.find(app, "frame", "Harvix"))
    sr.check(frame is not None and sr.wait_for(
        lambda: frame.getState().contains(sr.pyatspi.STATE_SHOWING)),
        "its window is mapped and showing")
    found = sr.wait_for(lambda: sr.find(app, "table", "Found List"))
    if sr.check(found is not None, "the Found list is there"):
        table = found.queryTable()
        sr.check(sr.wait_for(lambda: table.nRows == 2), f"it lists the log's 2 addresses ({table.nRows})")
    exit_item = sr.find(app, "menu item", "Exit")
    if sr.check(exit_item is not None, "File > Exit is a menu item"):
        exit_item.queryAction().doAction(0)
        try:
            status = harvix.wait(20)
        except subprocess.TimeoutExpired:
            status = None
        sr.check(status == 0, f"Exit ends Harvix with status 0 ({status})")


if __name__ == "__main__":
    sys.exit(main())
