#!/usr/bin/python3
"""Harvix as a screen reader meets it, through AT-SPI (python3-pyatspi): the accessible tree
names the lists with their row counts and the selected row's address, the fields by their
labels and the buttons by their captions, and Browse... pressed through AT-SPI opens the open
dialog. Run by screen_reader.sh on a session bus with the accessibility bus.

    screen_reader.py HARVIX
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

failures = []
passes = []


def check(condition, what):
    print(("PASS  " if condition else "FAIL  ") + what, flush=True)
    (passes if condition else failures).append(what)
    return condition


# Waits end as soon as what they wait for is there; a loaded machine may take long to get there.
def wait_for(find, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except GLib.GError:
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def descendants(node, depth=0):
    # Tables are not walked into: a cell is asked for by its place, as a screen reader does.
    # A node can go away while it is walked (the open dialog fills its file view after it
    # shows): such a node and what was under it are skipped, as a screen reader skips them.
    if node is None or depth > 20:
        return
    try:
        role = node.getRoleName()
        count = node.childCount
    except GLib.GError:
        return
    yield node
    if role == "table":
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except GLib.GError:
            continue
        yield from descendants(child, depth + 1)


def matches(node, role, name):
    try:
        return node.getRoleName() == role and node.name == name
    except GLib.GError:
        return False


def find(root, role, name):
    for node in descendants(root):
        if matches(node, role, name):
            return node
    return None


def open_dialog(app):
    # The window keeps its open dialog between showings: shown is what counts.
    for role in ("dialog", "file chooser"):
        dialog = find(app, role, "Open Target File")
        if dialog is not None and dialog.getState().contains(pyatspi.STATE_SHOWING):
            return dialog
    return None


def screen_reader_on():
    # What Orca does when it starts: the toolkits then speak AT-SPI.
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    wait_for(lambda: bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "NameHasOwner",
                                   GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                   Gio.DBusCallFlags.NONE, -1, None).unpack()[0])
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    folder = tempfile.mkdtemp(prefix="harvix-screen-reader-")
    # A copy of its own, so that its HX.ini is written beside it and not into the build.
    program = shutil.copy(sys.argv[1], os.path.join(folder, "harvix"))
    log = os.path.join(folder, "access.log")
    with open(log, "w") as out:
        out.write("http://alpha.example/a\nhttp://beta.example/b\nhttp://alpha.example/a\n")
    screen_reader_on()
    environment = dict(os.environ, HOME=folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    harvix = subprocess.Popen([program, log], env=environment)
    try:
        run(harvix)
    finally:
        if harvix.poll() is None:
            harvix.kill()
        harvix.wait()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


def run(harvix):
    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Harvix":
                return app
        return None

    app = wait_for(application)
    if not check(app is not None, "Harvix shows in the accessible desktop"):
        return
    found = wait_for(lambda: find(app, "table", "Found List"))
    if not check(found is not None, "a table named Found List"):
        return
    table = found.queryTable()
    check(wait_for(lambda: table.nRows == 2), f"the Found list has its 2 rows ({table.nRows})")
    check(table.nColumns == 2, "two columns: FileName and Found URL")
    check(wait_for(lambda: found.description == "Addresses: 2."),
          f"the list tells its row count ({found.description!r})")
    address = table.getAccessibleAt(0, 1)
    check(address.getRoleName() == "table cell" and address.name == "http://alpha.example/a",
          f"row 1's address is a cell that says it ({address.name!r})")
    name = table.getAccessibleAt(0, 0)
    check(name.name == "URL 1" and name.description == "http://alpha.example/a",
          f"its name cell tells the address too ({name.name!r}, {name.description!r})")
    table.addRowSelection(1)
    check(wait_for(lambda: found.description == "Addresses: 2. Selected: http://beta.example/b"),
          f"selected, row 2's address is told with the list ({found.description!r})")

    field = find(app, "text", "Input File")
    check(field is not None, "a text field named Input File, after its label")
    if field is not None:
        check(wait_for(lambda: field.queryText().getText(0, -1).endswith("/access.log")),
              "it holds the file read")
    check(find(app, "table", "Save List") is not None, "a table named Save List")
    check(find(app, "text", "Save to") is not None, "a text field named Save to")
    check(find(app, "push button", "Save") is not None, "a button named Save")
    format_panel = find(app, "label", "ShortCutFile")
    check(format_panel is not None and format_panel.description == "Output style",
          "the status bar's format part says what it is")

    # The hosts panel and the filter bar, opened through their menu entries.
    hosts_item = find(app, "menu item", "Hosts Panel")
    if check(hosts_item is not None, "Option > Hosts Panel is a menu item"):
        hosts_item.queryAction().doAction(0)
        hosts = wait_for(lambda: find(app, "table", "Hosts"))
        check(hosts is not None and wait_for(lambda: hosts.description == "Hosts: 2."),
              "a table named Hosts tells its row count")
    filter_item = find(app, "menu item", "Filter…")
    if check(filter_item is not None, "Item > Filter… is a menu item"):
        filter_item.queryAction().doAction(0)
        check(wait_for(lambda: find(app, "text", "Filter")) is not None,
              "the filter field is named Filter")
        check(find(app, "check box", "Regular expression") is not None,
              "its check box is named Regular expression")
        check(find(app, "push button", "Close the filter") is not None,
              "its close button is named")

    browse = find(app, "push button", "Browse...")
    if not check(browse is not None, "a button named Browse..."):
        return
    check(browse.description == "Choose a log file to read", "it says what it does")
    action = browse.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"it can be pressed ({names})")
    # Asked before the press: the press opens the dialog on its own time.
    check(open_dialog(app) is None, "no open dialog before")
    action.doAction(names.index("Press"))
    dialog = wait_for(lambda: open_dialog(app))
    if not check(dialog is not None, "pressing it opens the open dialog"):
        return
    cancel = wait_for(lambda: find(dialog, "push button", "Cancel"))
    if check(cancel is not None, "the open dialog has a Cancel button"):
        cancel_action = cancel.queryAction()
        cancel_action.doAction(0)
        check(wait_for(lambda: open_dialog(app) is None), "Cancel closes it")

    exit_item = find(app, "menu item", "Exit")
    if check(exit_item is not None, "File > Exit is a menu item"):
        exit_item.queryAction().doAction(0)
        try:
            status = harvix.wait(60)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, f"Exit through it ends Harvix cleanly ({status})")


if __name__ == "__main__":
    sys.exit(main())
