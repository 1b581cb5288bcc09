# SPDX-License-Identifier: GPL-3.0-or-later
# What the AT-SPI clients of the end-to-end tests share: finding the
# program's objects on the accessibility bus, pressing them through their
# action, reading them back, and waiting for conditions (never fixed pauses).
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20.0

# Roles by their value: the names at-spi2-core gives them are not the same
# from one release to the next (a push button is "push button" in 2.46 and
# "button" in 2.56).
ALERT = pyatspi.ROLE_ALERT
BUTTON = pyatspi.ROLE_PUSH_BUTTON
CHART = pyatspi.ROLE_CHART
DIALOG = pyatspi.ROLE_DIALOG
FILLER = pyatspi.ROLE_FILLER
FRAME = pyatspi.ROLE_FRAME
LABEL = pyatspi.ROLE_LABEL
LINK = pyatspi.ROLE_LINK
NOTIFICATION = pyatspi.ROLE_NOTIFICATION
STATUS_BAR = pyatspi.ROLE_STATUS_BAR
TEXT = pyatspi.ROLE_TEXT


def role_said(role):
    """The role as a message names it: its constant's name, the same on every release."""
    return str(role)


def fail(what):
    print(f"FAIL: {what}", file=sys.stderr)
    sys.exit(1)


def pump():
    """Delivers the events the bus has brought."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout=TIMEOUT):
    """Returns probe()'s first true value, pumping the event loop meanwhile."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = probe()
        except Exception:  # an object may go away while it is looked at
            value = None
        if value:
            return value
        if time.monotonic() > end:
            fail(f"timed out: {what}")
        time.sleep(0.05)


# Events heard since the last clear, as (type, source name, source role).
EVENTS = []


def _heard(event):
    try:
        EVENTS.append((event.type, event.source.name, event.source.getRole(), event.detail1, event.any_data))
    except Exception:
        pass


def listen(*kinds):
    for kind in kinds:
        pyatspi.Registry.registerEventListener(_heard, kind)


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "quobelin":
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def named(node, name):
    """The node bears the name, or the name followed by its unit ("Pli
    tricipital, en millimètres")."""
    return node.name == name or node.name.startswith(name + ", en ")


def find(role, name=None, root=None):
    """The first object of the role (and name) under root, or None."""
    for node in walk(root or program()):
        if node.getRole() == role and (name is None or named(node, name)):
            return node
    return None


def get(role, name=None, root=None):
    return wait_for(f"{role_said(role)} {name!r}", lambda: find(role, name, root))


def main_window():
    return get(FRAME)


def field(name):
    return get(TEXT, name, main_window())


def text_of(node):
    return node.queryText().getText(0, -1)


def press(role, name, root=None):
    node = get(role, name, root)
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{role_said(role)} {name!r} has no press action ({names})")
    action.doAction(names.index("Press"))


def shown(role, name):
    """The program's shown top-level window of that role and name, or None."""
    return next((w for w in program() if w is not None and w.getRole() == role and w.name == name
                 and w.getState().contains(pyatspi.STATE_SHOWING)), None)


def window_named(role, name):
    return wait_for(f"{role_said(role)} window {name!r}", lambda: shown(role, name))


def no_window(role, name):
    wait_for(f"no {role_said(role)} window {name!r}", lambda: shown(role, name) is None)


def set_fields(values):
    for name, text in values.items():
        field(name).queryEditableText().setTextContents(text)


def expect_fields(values):
    for name, text in values.items():
        wait_for(f"{name!r} reads {text!r} (it reads {text_of(field(name))!r})",
                 lambda name=name, text=text: text_of(field(name)) == text)


def expect_box_button_keys(button, mnemonic):
    """A box's button gives its mnemonic as the key of its press and no
    other key: a reader says the first key it finds (Orca 48 said a default
    button's "Entrée", given for its "SetFocus", as a stray "e")."""
    action = button.queryAction()
    keys = {action.getName(i): action.getKeyBinding(i) for i in range(action.nActions)}
    expected = {name: mnemonic if name == "Press" else "" for name in keys}
    if "Press" not in keys or keys != expected:
        fail(f"the button {button.name!r} gives the keys {keys}, not only its mnemonic {mnemonic!r}")


def read_box(question):
    """Checks the confirmation box reads the question and its two buttons."""
    box = window_named(ALERT, "Confirmation")
    texts = [n.name.strip() for n in walk(box) if n.getRole() == LABEL]
    if question.strip() not in texts:
        fail(f"the box does not read {question!r} (it reads {texts})")
    buttons = sorted(n.name for n in walk(box) if n.getRole() == BUTTON)
    if buttons != ["Non", "Oui"]:
        fail(f"the box's buttons read {buttons}")
    expect_box_button_keys(get(BUTTON, "Oui", box), "Alt+O")
    expect_box_button_keys(get(BUTTON, "Non", box), "Alt+N")
    return box


def jobs(capture):
    return sorted(subprocess.run(["sh", "-c", f"ls {capture}/*.pdf 2>/dev/null"],
                                 capture_output=True, text=True).stdout.split())


def x_window(window_name):
    pattern = "^" + window_name.replace("(", "\\(").replace(")", "\\)") + "$"
    return wait_for(f"X window {window_name!r}",
                    lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                           capture_output=True, text=True).stdout.split())[0]


def keys(window_name, *sequence, wait_focus=True):
    """Types keys as a keyboard does, into the X window of that name. With
    wait_focus false the keys go wherever the focus is once asked for (the
    program may hand it on at once, as to a modal box)."""
    window = x_window(window_name)
    subprocess.run(["xdotool", "windowfocus", window], check=False)
    if wait_focus:
        wait_for(f"the keyboard focus on {window_name!r}",
                 lambda: subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                                        text=True).stdout.strip() == window)
    subprocess.run(["xdotool", "key", "--delay", "50", *sequence], check=True)


def start():
    wait_for("the program on the accessibility bus", program)
    return main_window()
