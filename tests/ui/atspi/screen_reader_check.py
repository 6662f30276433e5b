"""The editor's window read through AT-SPI, as a screen reader reads it.

Run inside a session bus of its own (see screen-reader-check.sh): starts the editor on a small
project, finds every control by role and name, folds a section through its toggle's action and
reads its state back, then presses " create pak" through its action, answers the save dialog
through AT-SPI and waits for the package and the report's summary line.

Usage: screen_reader_check.py EDITOR SCRATCH
"""

import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TIMEOUT = 30.0
WINDOW_CAPTION = "Tessor Engine -  Pak Editor"
APP_NAME = "tessor-pak-editor"

# What must be found: (role name as AT-SPI says it, accessible name).
COMMANDS = [" load project", " save project", " clear all", " add file", " delete file",
            " select all", " unselect all", " create pak"]
SECTIONS = ["Options packages", "More options", "Progress.", "List of errors and warnings."]
OPTIONS = {"use password.", "use cryptography.", "use autosave."}
EXPECTED = ([("push button", name) for name in COMMANDS]
            + [("push button", name) for name in SECTIONS]
            + [("check box", name) for name in sorted(OPTIONS)]
            + [("password text", "Password"),
               ("progress bar", "Progress."),
               ("list", "List of files to add to the package."),
               ("list", "List of errors and warnings."),
               ("frame", WINDOW_CAPTION)])


class CheckFailed(Exception):
    pass


def hold_display():
    """Keeps a connection to the X server open for as long as the check runs. An X server
    started without -noreset (as xvfb-run starts it) resets whenever its last client leaves,
    and a client that connects during the reset is turned away: the AT-SPI bus connects and
    leaves just before the editor starts. Returns what must be kept alive."""
    import ctypes
    import ctypes.util

    library = ctypes.util.find_library("X11")
    if library is None:
        return None
    xlib = ctypes.CDLL(library)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    return xlib, xlib.XOpenDisplay(None)


def start_a11y_bus():
    """Starts the AT-SPI bus through the session bus, as a desktop does. The editor and this
    check then both find it by asking the session bus."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                      GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, int(TIMEOUT * 1000),
                      None)


def pump(seconds=0.0):
    """Lets AT-SPI deliver what it has (events included) for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, probe, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under a walk while windows come and go
            found = None
        if found:
            return found
        pump(0.1)
    raise CheckFailed("timed out waiting for " + what)


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for child in node:
        yield from descendants(child, depth + 1)


def find(root, role, name=None, state=None):
    for node in descendants(root):
        if node.getRoleName() == role and (name is None or node.name == name) and (
                state is None or node.getState().contains(state)):
            return node
    return None


def action_index(node, action):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            return actions, i
    raise CheckFailed("%s %r has no action %r" % (node.getRoleName(), node.name, action))


def check_controls(pyatspi, frame):
    missing = [pair for pair in EXPECTED if find(frame.parent, *pair) is None]
    if missing:
        raise CheckFailed("not found by role and name: %r" % missing)
    for name in COMMANDS:
        action_index(find(frame, "push button", name), "Press")
    for name in SECTIONS:
        toggle = find(frame, "push button", name, pyatspi.STATE_EXPANDABLE)
        if toggle is None or not toggle.getState().contains(pyatspi.STATE_EXPANDED):
            raise CheckFailed("toggle %r is not expandable and expanded" % name)
        action_index(toggle, "Toggle")
    for box in (node for node in descendants(frame) if node.getRoleName() == "check box"):
        labels = [target.name
                  for relation in box.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        if labels != [box.name]:
            raise CheckFailed("check box %r is labelled by %r" % (box.name, labels))
    password = find(frame, "password text", "Password")
    try:
        text = password.queryText()
        raise CheckFailed("the password box reads out %r" % text.getText(0, -1))
    except NotImplementedError:
        pass
    print("ok: %d controls found by role and name" % len(EXPECTED))


def check_folding(pyatspi, frame):
    # The state is read back rather than heard: Qt 6.4's bridge passes on no event for a change
    # of the expanded state.
    toggle = find(frame, "push button", "More options", pyatspi.STATE_EXPANDABLE)
    actions, toggle_action = action_index(toggle, "Toggle")
    for expanded in (False, True):
        actions.doAction(toggle_action)
        wait_for("More options %s" % ("expanded" if expanded else "folded"),
                 lambda: toggle.getState().contains(pyatspi.STATE_EXPANDED) == expanded
                 and toggle.getState().contains(pyatspi.STATE_COLLAPSED) != expanded)
    print("ok: More options folded and unfolded through its toggle's action")


def answer_save_dialog(pyatspi, app, package):
    dialog = wait_for("the save dialog", lambda: find(app, "dialog"))
    # The file name box: the dialog's editable text that takes the focus when it opens.
    name_box = wait_for("the dialog's file name box",
                        lambda: find(dialog, "text", None, pyatspi.STATE_FOCUSED)
                        or find(dialog, "text", None, pyatspi.STATE_EDITABLE))
    name_box.queryEditableText().setTextContents(package)
    save = wait_for("an enabled Save button",
                    lambda: find(dialog, "push button", "Save", pyatspi.STATE_ENABLED))
    actions, press = action_index(save, "Press")
    actions.doAction(press)


def check_build(pyatspi, app, frame, package):
    create = find(frame, "push button", " create pak")
    actions, press = action_index(create, "Press")
    actions.doAction(press)
    answer_save_dialog(pyatspi, app, package)
    report = find(frame, "list", "List of errors and warnings.")
    wait_for("the report's summary line",
             lambda: any(item.name == "#> errors: 0 | warnings: 0" for item in report))
    with open(package, "rb") as built:
        head = built.read(1)
    if head != b"\x50":
        raise CheckFailed("the package starts with %r" % head)
    gauge = find(frame, "progress bar", "Progress.").queryValue()
    if (gauge.minimumValue, gauge.currentValue, gauge.maximumValue) != (0, 1, 1):
        raise CheckFailed("the gauge reads %r of %r to %r" %
                          (gauge.currentValue, gauge.minimumValue, gauge.maximumValue))
    print("ok: \" create pak\" pressed through its action built %s; the gauge reads 1 of 0 to 1"
          % os.path.basename(package))


def main():
    editor, scratch = sys.argv[1], os.path.abspath(sys.argv[2])
    display = hold_display()  # noqa: F841 (held, not used)
    start_a11y_bus()
    import pyatspi  # connects to the bus as it loads

    sources = []
    for name, content in (("alpha.txt", b"alpha"), ("beta.txt", b"beta beta")):
        path = os.path.join(scratch, name)
        with open(path, "wb") as source:
            source.write(content)
        sources.append(path)
    project = os.path.join(scratch, "two.tpk")
    with open(project, "wb") as listing:
        listing.write(b"".join(path.encode() + b"\r\n" for path in sources))
    package = os.path.join(scratch, "built.tedf")

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_DATA_HOME=os.path.join(scratch, "share"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    errors = open(os.path.join(scratch, "editor.err"), "wb")
    process = subprocess.Popen([editor, project], env=env, stderr=errors)
    try:
        def editor_window():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == APP_NAME:
                    # Any role here: that it is a frame is checked with the other controls.
                    return next((child for child in app if child.name == WINDOW_CAPTION), None)
            return None

        try:
            frame = wait_for("the editor's window", editor_window)
        except CheckFailed as failure:
            apps = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
            raise CheckFailed("%s (the editor %s; applications known to AT-SPI: %r)" % (
                failure, "runs" if process.poll() is None else "has ended", apps))
        check_controls(pyatspi, frame)
        check_folding(pyatspi, frame)
        check_build(pyatspi, frame.parent, frame, package)
    except CheckFailed as failure:
        print("FAILED: %s" % failure)
        errors.flush()
        with open(errors.name, "rb") as said:
            sys.stdout.write(said.read().decode(errors="replace"))
        return 1
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
