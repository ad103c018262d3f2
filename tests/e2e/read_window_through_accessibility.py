#!/usr/bin/env python3
"""Reads the installed program's window the way a screen reader does.

The program runs on its own X server (Xvfb) under openbox, with a session
bus and the accessibility bus of a desktop (at-spi-bus-launcher and the
registry, started through the session bus as a desktop starts them).
Accessibility is switched on only once the window is up, as an assistive
tool switches it on when a user starts one with the calculator open.
Input is real X input from xdotool; everything checked is read back through
AT-SPI: names, roles, texts, states (focus, active, enabled) and where the
controls are on the screen.

usage: read_window_through_accessibility.py <cmake> <build folder> <application id> <home page>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

# The helpers come from the test beside this one; a test leaves no compiled
# copy of them in the source tree.
sys.dont_write_bytecode = True
from drive_installed_program import Desktop as BaseDesktop
from drive_installed_program import Failure, exec_line, expect, install, log, user_environment, wait_for

STEP_TIMEOUT = 20  # seconds for any one thing to happen

# The edit boxes as a screen reader names them (by their labels), with the
# text each shows after start.
EDIT_BOXES_AFTER_START = [
    ("Option Price: ", "17.54"),
    ("Spot Price:", "263.95"),
    ("Strike Price:", "250"),
    ("Rf (%):", "0.34"),
    ("Days:", "17"),
    ("Implied Volatility(%):", ""),
]
# Push buttons by their names and the shortcut that presses each.
BUTTONS = [("Calculate", "Alt+C"), ("Brennox", "Alt+B"), ("Feeds", "Alt+F")]


class Desktop(BaseDesktop):
    """An X server, a window manager, a session bus and, on demand, an accessibility bus."""

    def __init__(self, scratch):
        home = os.path.join(scratch, "session-home")
        runtime = os.path.join(scratch, "session-runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        # The services the session bus starts on demand (the accessibility
        # bus and its registry) see this environment: they find the display
        # through it, keep their sockets in the runtime folder and settings
        # in memory, and write nothing anywhere else.
        session_env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory")
        for name in ("AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY",
                     "NO_AT_BRIDGE"):
            session_env.pop(name, None)
        super().__init__(scratch, session_env)

    def switch_accessibility_on(self):
        """Starts the accessibility bus and turns accessibility on, as a screen reader does."""
        from gi.repository import Gio, GLib
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        session = Gio.DBusConnection.new_for_address_sync(self.bus, flags, None, None)
        # Asking for its address starts the accessibility bus through the
        # session bus's service activation.
        address = session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
            GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, STEP_TIMEOUT * 1000, None
        ).unpack()[0]
        for setting in ("IsEnabled", "ScreenReaderEnabled"):
            session.call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                GLib.Variant("(ssv)", ("org.a11y.Status", setting, GLib.Variant("b", True))),
                None, Gio.DBusCallFlags.NONE, STEP_TIMEOUT * 1000, None)
        session.close_sync(None)
        log(f"accessibility bus {address}, accessibility switched on")

    def keys(self, *keys):
        # Through XTEST to the focused window, as a keyboard would.
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "15", text)

    def click(self, point, button=1):
        x, y = point
        # One request stream, so the server moves before it clicks. (Waiting
        # for the move with --sync never ends when the pointer is there already.)
        self.xdotool("mousemove", str(x), str(y), "click", str(button))

class Accessibility:
    """What AT-SPI tells about one program, read without caching."""

    def __init__(self, pid):
        from gi.repository import Atspi
        self.Atspi = Atspi
        self.pid = pid

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    # Every read goes to the program itself, never to a
                    # copy that an event may not have refreshed yet.
                    app.set_cache_mask(self.Atspi.Cache.NONE)
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def window(self, role, name):
        """The program's top-level window with this role and name, or None."""
        for window in self.windows():
            if window is not None and window.get_role_name() == role and window.get_name() == name:
                return window
        return None

    def descendants(self, node):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            yield child
            # A list's entries are not controls of the window.
            if child.get_role_name() != "combo box":
                yield from self.descendants(child)

    def find(self, root, role, name):
        found = [node for node in self.descendants(root)
                 if node.get_role_name() == role and node.get_name() == name]
        if len(found) != 1:
            raise Failure(f"{len(found)} {role!r} named {name!r} in {root.get_name()!r}, "
                          f"expected one; the window holds: {self.outline(root)}")
        return found[0]

    def outline(self, root):
        return [(node.get_role_name(), node.get_name()) for node in self.descendants(root)]

    def states(self, node):
        return {state.value_nick for state in node.get_state_set().get_states()}

    def text(self, node):
        Text = self.Atspi.Text
        return Text.get_text(node, 0, Text.get_character_count(node))

    def selection(self, node):
        Text = self.Atspi.Text
        if Text.get_n_selections(node) == 0:
            return None
        span = Text.get_selection(node, 0)
        return span.start_offset, span.end_offset

    def key_binding(self, node):
        return self.Atspi.Action.get_key_binding(node, 0)

    def labelled_by(self, node):
        names = []
        for relation in node.get_relation_set():
            if relation.get_relation_type() == self.Atspi.RelationType.LABELLED_BY:
                names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        return names

    def centre(self, node):
        box = self.Atspi.Component.get_extents(node, self.Atspi.CoordType.SCREEN)
        return box.x + box.width // 2, box.y + box.height // 2

    def extents(self, node):
        return self.Atspi.Component.get_extents(node, self.Atspi.CoordType.SCREEN)

    def listen(self, event_type):
        return EventLog(self.Atspi, event_type)

    def focused(self, root):
        """The names and roles of the controls in root that have the focus."""
        return [(node.get_role_name(), node.get_name()) for node in self.descendants(root)
                if "focused" in self.states(node)]


class EventLog:
    """The accessibles that reported an event, collected while it runs."""

    def __init__(self, Atspi, event_type):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.event_type = event_type
        self.events = []
        self.listener = Atspi.EventListener.new(lambda event: self.events.append(event))
        self.listener.register(event_type)

    def gained(self):
        """The sources of the events so far that switched a state on."""
        while self.context.iteration(False):
            pass
        return [event.source for event in self.events if event.detail1 == 1]

    def stop(self):
        self.listener.deregister(self.event_type)


def wait_for_window(a11y, program, role, name):
    def probe():
        if program.poll() is not None:
            raise Failure(f"the program ended with status {program.returncode} "
                          f"while waiting for the {role} {name!r}")
        return a11y.window(role, name)
    return wait_for(f"the {role} {name!r} on the accessibility bus", probe)


def wait_for_active(a11y, window):
    # The program's own view of activation: shortcuts reach it only then.
    wait_for(f"{window.get_name()!r} to be the active window",
             lambda: "active" in a11y.states(window))


def expect_focus(a11y, window, role, name, timeout=5):
    """The one control of window that has the focus is the given one."""
    wanted = [(role, name)]
    deadline = time.monotonic() + timeout
    focused = a11y.focused(window)
    while focused != wanted and time.monotonic() < deadline:
        time.sleep(0.05)
        focused = a11y.focused(window)
    expect(f"focus in {window.get_name()!r}", focused, wanted)


def check_calculator(desktop, a11y, program, caption):
    window = wait_for_window(a11y, program, "dialog", caption)
    log(f"window {caption!r} found as a dialog")
    # The window manager hands the first window the focus; the program acts
    # on keys once it has seen that.
    wait_for_active(a11y, window)

    for name, text in EDIT_BOXES_AFTER_START:
        box = a11y.find(window, "text", name)
        expect(f"text of the box named {name!r}", a11y.text(box), text)
        # The name comes from the label beside the box, which a screen
        # reader also follows from the box to the label.
        expect(f"label of the box named {name!r}", a11y.labelled_by(box), [name])
        if "editable" not in a11y.states(box):
            raise Failure(f"the box named {name!r} is not editable")
    option_type = a11y.find(window, "combo box", "Call")
    expect("label of the option-type list", a11y.labelled_by(option_type), ["Option Type:"])
    for name, shortcut in BUTTONS:
        button = a11y.find(window, "push button", name)
        expect(f"shortcut of the button {name!r}", a11y.key_binding(button), shortcut)
    expect_focus(a11y, window, "combo box", "Call")

    # Alt+C presses Calculate; the result box shows the volatility.
    desktop.keys("alt+c")
    result = a11y.find(window, "text", "Implied Volatility(%):")
    expect("result after Alt+C", wait_for("the result", lambda: a11y.text(result), timeout=5),
           "39.98%")
    expect_focus(a11y, window, "combo box", "Call")
    return window


def check_spot_box_without_a_number(desktop, a11y, program, window, typed):
    """Enter with no number in the spot box: the message, then the box again."""
    spot = a11y.find(window, "text", "Spot Price:")
    desktop.click(a11y.centre(spot))
    expect_focus(a11y, window, "text", "Spot Price:")
    desktop.keys("ctrl+a", "BackSpace")
    if typed:
        desktop.type(typed)
    wait_for(f"the spot box to hold {typed!r}", lambda: a11y.text(spot) == typed, timeout=5)
    # Enter outside a push button is OK, which reads the form and stops at
    # the spot box.
    desktop.keys("Return")
    alert = wait_for_window(a11y, program, "alert", "Tavrix")
    log(f"spot box {typed!r}: message box 'Tavrix' found as an alert")
    a11y.find(alert, "label", "Please enter a number.")
    wait_for_active(a11y, alert)
    expect("focused button of the message box",
           [name for role, name in a11y.focused(alert) if role == "push button"], ["OK"])
    desktop.keys("Return")
    wait_for("the message box to close", lambda: a11y.window("alert", "Tavrix") is None)
    # The window stays open, back at the spot box with all its text selected
    # for typing over.
    wait_for_active(a11y, window)
    expect_focus(a11y, window, "text", "Spot Price:")
    expect("spot box after the message", a11y.text(spot), typed)
    expect("selection in the spot box", a11y.selection(spot),
           (0, len(typed)) if typed else None)


def restore_spot_box(desktop, a11y, window):
    spot = a11y.find(window, "text", "Spot Price:")
    desktop.keys("ctrl+a", "BackSpace")
    desktop.type("263.95")
    wait_for("the spot box to be filled again", lambda: a11y.text(spot) == "263.95", timeout=5)


def check_about_box(desktop, a11y, program, window, home_page):
    # The window menu opens on the right mouse button over the dialog's
    # background; a point just inside the group box's frame is background.
    group = a11y.find(window, "panel", "Input Data ")
    box = a11y.extents(group)
    desktop.click((box.x + 4, box.y + box.height // 2), button=3)
    # A pop-up menu is not among the program's windows on the bus; a screen
    # reader learns of it from the focus moving onto its items.
    focus_events = a11y.listen("object:state-changed:focused")
    desktop.keys("Down")
    first = wait_for("a menu item to take the focus", lambda: next(
        (node for node in focus_events.gained() if node.get_role_name() == "menu item"), None))
    menu = first.get_parent()
    expect("window menu", (menu.get_role_name(), [(item.get_role_name(), item.get_name())
                                                  for item in a11y.descendants(menu)]),
           ("popup menu", [("menu item", "Close"), ("separator", ""),
                           ("menu item", "About Tavrix...")]))
    expect("first item of the window menu", first.get_name(), "Close")
    about_item = a11y.find(menu, "menu item", "About Tavrix...")
    desktop.click(a11y.centre(about_item))
    focus_events.stop()

    about = wait_for_window(a11y, program, "dialog", "About Tavrix")
    log("About box found as a dialog")
    wait_for_active(a11y, about)
    for line in ("Quorvane Ver 1.0", "Copyright \u00a9 2026 Brennox", home_page):
        a11y.find(about, "label", line)
    expect_focus(a11y, about, "push button", "OK")
    if "sensitive" in a11y.states(window):
        raise Failure("the calculator takes input while the About box is open")
    desktop.keys("Return")
    wait_for("the About box to close", lambda: a11y.window("dialog", "About Tavrix") is None)
    wait_for_active(a11y, window)
    if "sensitive" not in a11y.states(window):
        raise Failure("the calculator stays disabled after the About box closed")
    expect_focus(a11y, window, "text", "Spot Price:")


def check_escape_ends(desktop, a11y, program):
    desktop.keys("Escape")
    try:
        status = program.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Esc")
    expect("exit status after Esc", status, 0)
    wait_for("the program to leave the accessibility bus", lambda: a11y.application() is None)
    log("Esc ended the program and it left the accessibility bus")


def main():
    cmake, build, app_id, home_page = sys.argv[1:5]
    caption = "Quorvane - " + urllib.parse.urlsplit(home_page).hostname
    scratch = tempfile.mkdtemp(prefix="tavrix-a11y-")
    desktop = None
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        prefix = install(cmake, build, scratch)
        home = os.path.join(scratch, "home")
        workdir = os.path.join(scratch, "work")
        runtime = os.path.join(scratch, "runtime")
        for folder in (home, workdir, runtime):
            os.makedirs(folder, mode=0o700)

        desktop = Desktop(scratch)
        # This process reads the accessibility bus of that desktop.
        os.environ.update(DISPLAY=desktop.display, DBUS_SESSION_BUS_ADDRESS=desktop.bus)
        # The program is told nothing about accessibility: it follows the
        # desktop's setting, as it would for a screen-reader user.
        env = user_environment(desktop, prefix, home, runtime)
        argv = exec_line(os.path.join(prefix, "share", "applications", f"{app_id}.desktop"))
        log(f"starting {' '.join(argv)}")
        program = desktop._spawn(argv, env=env, cwd=workdir)
        # The screen reader comes after the program, as when a user turns
        # one on with the calculator already open: the program must still
        # show itself on the accessibility bus.
        wait_for(f"the window {caption!r} on the X server", lambda: desktop.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(caption)}$"],
            check=False).returncode == 0)
        desktop.switch_accessibility_on()
        a11y = Accessibility(program.pid)

        window = check_calculator(desktop, a11y, program, caption)
        for typed in ("", "abc"):
            check_spot_box_without_a_number(desktop, a11y, program, window, typed)
        restore_spot_box(desktop, a11y, window)
        check_about_box(desktop, a11y, program, window, home_page)
        check_escape_ends(desktop, a11y, program)
        log("PASS")
        return 0
    except (Failure, subprocess.SubprocessError, OSError, ValueError, ImportError, RuntimeError) as error:
        # RuntimeError covers the errors GLib reports from the buses.
        log(f"FAIL: {error}")
        return 1
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
