# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the running program as a screen reader does, through AT-SPI only:
# fields found by their names and written through the editable-text
# interface, commands pressed through their action, results read back.
#
#   atspi_flow.py <spooler's capture folder> <author's e-mail> <author's web site>
#
# Each row of STEPS is (what, action, check); a step fails the run with its
# name. Waits are for conditions, never fixed.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CAPTURE = sys.argv[1]
TIMEOUT = 20.0


def fail(what):
    print(f"FAIL: {what}", file=sys.stderr)
    sys.exit(1)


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


# Events heard since the start, as (type, source name, source role).
EVENTS = []


def heard(event):
    try:
        EVENTS.append((event.type, event.source.name, event.source.getRoleName()))
    except Exception:
        pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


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


def find(role, name=None, root=None):
    """The first object of the role (and name) under root, or None."""
    for node in walk(root or program()):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def get(role, name=None, root=None):
    return wait_for(f"{role} {name!r}", lambda: find(role, name, root))


def main_window():
    return get("frame")


def field(name):
    return get("text", name, main_window())


def text_of(node):
    return node.queryText().getText(0, -1)


def press(role, name, root=None):
    node = get(role, name, root)
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{role} {name!r} has no press action ({names})")
    action.doAction(names.index("Press"))


def window_named(role, name):
    return wait_for(f"{role} window {name!r}",
                    lambda: next((w for w in program() if w is not None and w.getRoleName() == role
                                  and w.name == name and w.getState().contains(pyatspi.STATE_SHOWING)), None))


def no_window(role, name):
    wait_for(f"no {role} window {name!r}",
             lambda: not any(w is not None and w.getRoleName() == role and w.name == name
                             and w.getState().contains(pyatspi.STATE_SHOWING) for w in program()))


def answer(question, button, closes=True):
    """Reads the confirmation box, then presses one of its buttons."""
    box = window_named("alert", "Confirmation")
    texts = [n.name.strip() for n in walk(box) if n.getRoleName() == "label"]
    if question.strip() not in texts:
        fail(f"the box does not read {question!r} (it reads {texts})")
    buttons = sorted(n.name for n in walk(box) if n.getRoleName() == "push button")
    if buttons != ["Non", "Oui"]:
        fail(f"the box's buttons read {buttons}")
    press("push button", button, box)
    if closes:
        no_window("alert", "Confirmation")


def jobs():
    return subprocess.run(["sh", "-c", f"ls {CAPTURE}/*.pdf 2>/dev/null"],
                          capture_output=True, text=True).stdout.split()


# ---------------------------------------------------------------- actions

def set_fields(values):
    for name, text in values.items():
        node = field(name)
        node.queryEditableText().setTextContents(text)


def expect_fields(values):
    for name, text in values.items():
        wait_for(f"{name!r} reads {text!r} (it reads {text_of(field(name))!r})",
                 lambda name=name, text=text: text_of(field(name)) == text)


def expect_chart(description):
    chart = get("chart", None, main_window())
    wait_for(f"chart described {description!r} (it is {chart.description!r})",
             lambda: chart.description == description)


def expect_chart_event():
    wait_for("an accessibility event for the chart's new description",
             lambda: any(e[0].startswith("object:property-change:accessible-description") and e[2] == "chart"
                         for e in EVENTS))
    EVENTS.clear()


def print_sheet(_):
    before = len(jobs())
    press("push button", "Imprimer", main_window())
    answer("Imprimer le contenu de la fiche en cours ?", "Oui")
    wait_for("one job at the spooler", lambda: len(jobs()) == before + 1)
    text = subprocess.run(["pdftotext", jobs()[-1], "-"], capture_output=True, text=True).stdout
    for word in ("BELAMI", "36", "25,0"):
        if word not in text:
            fail(f"the printed sheet lacks {word!r}")


def read_about(texts):
    press("push button", "A propos", main_window())
    box = window_named("dialog", " A propos")
    if "clic droit" not in box.description:
        fail(f"the About box does not say how to close it ({box.description!r})")
    labels = [n.name for n in walk(box) if n.getRoleName() == "label"]
    for text in texts["labels"]:
        if text not in labels:
            fail(f"the About box does not read {text!r} (it reads {labels})")
    for address, target in texts["links"].items():
        link = get("link", address, box)
        if link.description != target:
            fail(f"link {address!r} leads to {link.description!r}, not {target!r}")
        if "Press" not in [link.queryAction().getName(i) for i in range(link.queryAction().nActions)]:
            fail(f"link {address!r} has no press action")
    # The one other label is the fading line: its name follows the line on
    # screen.
    fader = [n for n in walk(box) if n.getRoleName() == "label" and n.name not in texts["labels"]]
    if len(fader) != 1 or not fader[0].name:
        fail(f"no single label reads the fading line ({labels})")
    first = fader[0].name
    wait_for(f"the fading line reads the next title after {first!r}",
             lambda: fader[0].name not in ("", first))


def close_about(_):
    # The context-menu key, as a keyboard user closes it.
    subprocess.run(["xdotool", "key", "Menu"], check=True)
    no_window("dialog", " A propos")


def expect_tree_clean(_):
    for node in walk(program()):
        if node.name == "Button1":
            fail("an object named 'Button1' is in the tree")
        if node.getRoleName() == "text" and not node.name:
            fail(f"an unnamed text field reading {text_of(node)!r} is in the tree")
        if node.getRoleName() == "filler" and not node.name:
            fail("an unnamed filler is in the tree")


def expect_read_only(names):
    for name in names:
        node = field(name)
        if not node.getState().contains(pyatspi.STATE_READ_ONLY):
            fail(f"{name!r} does not say it is read-only")
        if node.getState().contains(pyatspi.STATE_EDITABLE):
            fail(f"{name!r} says it is editable")
        # A client cannot write into it either.
        if "EditableText" in pyatspi.listInterfaces(node):
            before = text_of(node)
            node.queryEditableText().setTextContents("99")
            pump()
            if text_of(node) != before:
                fail(f"{name!r} took a text from the client ({text_of(node)!r})")


def quit_program(_):
    press("push button", "Quitter", main_window())
    answer("Voulez-vous vraiment quitter le programme ?", "Oui", closes=False)
    wait_for("the program ends", lambda: program() is None)


def run(what, action, argument):
    action(argument)
    print(f"ok: {what}")


# ---------------------------------------------------------------- the flow

STEPS = [
    ("the tree holds only what a user reaches", expect_tree_clean, None),
    ("the results say they are read-only", expect_read_only, ["Total des plis", "Masse grasse"]),
    ("identity and skinfolds typed through the editable text",
     set_fields, {"Nom": "BELAMI", "Prénom": "Anna", "Pli tricipital": "12", "Pli scapulaire": "15",
                  "Pli supra iliaque": "9"}),
    ("Calculer pressed through its action", lambda _: press("push button", "Calculer", main_window()), None),
    ("the results read back", expect_fields, {"Total des plis": "36", "Masse grasse": "25,0"}),
    ("the chart describes the new shares", expect_chart, "MASSE GRASSE 25 %, MASSE NON GRASSE 75 %"),
    ("a reader heard the chart change", lambda _: expect_chart_event(), None),
    ("Imprimer answered Oui through the box's button prints one sheet", print_sheet, None),
    ("Nouveau pressed through its action", lambda _: press("push button", "Nouveau", main_window()), None),
    ("the fields read cleared", expect_fields,
     {"Nom": "", "Prénom": "", "Pli tricipital": "00", "Pli scapulaire": "00", "Pli supra iliaque": "00",
      "Total des plis": "00", "Masse grasse": ""}),
    ("the chart describes no share", expect_chart, ""),
    ("A propos reads its texts", read_about,
     {"labels": ["QUOBelin", "Logiciel développé par le", "Docteur Vardosse", "Médecin du sport",
                 "E mail :", "Site Web :"],
      "links": {}}),  # filled in from the build's addresses
    ("the About box closes from the keyboard", close_about, None),
    ("the tree is still clean", expect_tree_clean, None),
    ("Quitter answered Oui ends the program", quit_program, None),
]


def main():
    email, web = sys.argv[2], sys.argv[3]
    for what, action, argument in STEPS:
        if action is read_about:
            argument["links"] = {email: "mailto:" + email, web: web}
    pyatspi.Registry.registerEventListener(heard, "object:property-change")
    wait_for("the program on the accessibility bus", program)
    main_window()
    for step in STEPS:
        run(*step)


main()
