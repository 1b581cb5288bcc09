# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the running program as a screen reader does, through AT-SPI only:
# fields found by their names and written through the editable-text
# interface, commands pressed through their action, results read back.
#
#   atspi_flow.py <spooler's capture folder> <author's e-mail> <author's web site>
#
# Each row of STEPS is (what, action, check); a step fails the run with its
# name. Waits are for conditions, never fixed.
import os
import subprocess
import sys

import pyatspi

from atspi_lib import (ALERT, BUTTON, CHART, DIALOG, EVENTS, FILLER, FRAME, LABEL, LINK, NOTIFICATION, STATUS_BAR,
                       TEXT, expect_box_button_keys, expect_fields, fail, field, get, jobs, keys, listen, main_window,
                       no_window, press, program, pump, read_box, role_said, set_fields, shown, start, text_of,
                       wait_for, walk, window_named)

CAPTURE = sys.argv[1]
# Where the desktop's opener, replaced by accessibility.sh, writes what it gets.
OPENED = os.environ["E2E_OPENED"]


# ---------------------------------------------------------------- actions

def expect_chart(description):
    chart = get(CHART, None, main_window())
    wait_for(f"chart described {description!r} (it is {chart.description!r})",
             lambda: chart.description == description)


def expect_heard(changes):
    """Each (event kind, object name, role) was heard since the last clear."""
    for kind, name, role in changes:
        wait_for(f"{kind} heard from {role_said(role)} {name!r}",
                 lambda kind=kind, name=name, role=role: any(
                     e[0].startswith(kind) and (name is None or e[1] == name or e[1].startswith(name + ", en "))
                     and e[2] == role for e in EVENTS))
    EVENTS.clear()


def qt_before(major, minor):
    """Whether the program runs on a Qt older than major.minor (its bridge
    gives Qt's version as the toolkit's)."""
    version = tuple(int(part) for part in program().get_toolkit_version().split(".")[:2])
    return version < (major, minor)


def expect_notice(message):
    """The message is told to a reader at once, whatever holds the focus:
    beside Qt 6.4 as a notification that shows, though it is never drawn
    (the window's announcer; Orca 43 speaks a notification as it shows),
    beside Qt 6.8 as an announcement from the window."""
    if qt_before(6, 8):
        wait_for(f"a notification {message!r} heard showing",
                 lambda: any(e[0] == "object:state-changed:showing" and e[3] == 1 and e[2] == NOTIFICATION
                             and e[1] == message for e in EVENTS))
    else:
        wait_for(f"the announcement {message!r} heard from the main window",
                 lambda: any(e[0] == "object:announcement" and e[2] == FRAME and e[4] == message for e in EVENTS))


def expect_status_bar(keys_said):
    """The main window's keys, read on request as its status bar, which
    says it is showing (a reader looks for one that is)."""
    bars = [n for n in walk(main_window()) if n.getRole() == STATUS_BAR]
    if len(bars) != 1 or bars[0].name != keys_said:
        fail(f"the main window's status bars read {[n.name for n in bars]}, not {keys_said!r}")
    state = bars[0].getState()
    if not (state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)):
        fail("the status bar does not say it is showing")


def print_sheet(_):
    before = len(jobs(CAPTURE))
    press(BUTTON, "Imprimer", main_window())
    press(BUTTON, "Oui", read_box("Imprimer le contenu de la fiche en cours ?"))
    no_window(ALERT, "Confirmation")
    wait_for("one job at the spooler", lambda: len(jobs(CAPTURE)) == before + 1)
    text = subprocess.run(["pdftotext", jobs(CAPTURE)[-1], "-"], capture_output=True, text=True).stdout
    for word in ("BELAMI", "36", "25,0"):
        if word not in text:
            fail(f"the printed sheet lacks {word!r}")


def read_about(texts):
    press(BUTTON, "A propos", main_window())
    box = window_named(DIALOG, " A propos")
    if "clic droit" not in box.description:
        fail(f"the About box does not say how to close it ({box.description!r})")
    labels = [n.name for n in walk(box) if n.getRole() == LABEL]
    for text in texts["labels"]:
        if text not in labels:
            fail(f"the About box does not read {text!r} (it reads {labels})")
    for address, target in texts["links"].items():
        link = get(LINK, address, box)
        if link.description != target:
            fail(f"link {address!r} leads to {link.description!r}, not {target!r}")
        if "Press" not in [link.queryAction().getName(i) for i in range(link.queryAction().nActions)]:
            fail(f"link {address!r} has no press action")
    # The one other label is the fading line: its name follows the line on
    # screen.
    fader = [n for n in walk(box) if n.getRole() == LABEL and n.name not in texts["labels"]]
    if len(fader) != 1 or not fader[0].name:
        fail(f"no single label reads the fading line ({labels})")
    first = fader[0].name
    wait_for(f"the fading line reads the next title after {first!r}",
             lambda: fader[0].name not in ("", first))


def follow_link(address):
    """The web link's press action hands its address to the desktop."""
    box = window_named(DIALOG, " A propos")
    press(LINK, address, box)
    wait_for(f"{address!r} handed to the desktop",
             lambda: os.path.exists(OPENED) and address in open(OPENED).read().split())
    if shown(DIALOG, " A propos") is None:
        fail("the About box closed on a link")


def error_box(_):
    """An empty skinfold: Calculer pressed through its action shows the
    error display, readable, and its OK button closes it."""
    field("Pli tricipital").queryEditableText().setTextContents("")
    press(BUTTON, "Calculer", main_window())
    box = window_named(ALERT, "QUOBelin ( Version 1.1 )")
    text = "'' n'est pas une valeur entière correcte."
    labels = [n for n in walk(box) if n.getRole() == LABEL and n.name == text]
    if not labels:
        fail(f"the error box reads {[n.name for n in walk(box) if n.getRole() == LABEL]}")
    # Its text is said with its button, as the label for it and its
    # description, not a second time as the box's own.
    ok = get(BUTTON, "OK", box)
    targets = [r.getTarget(i) for r in labels[0].getRelationSet()
               if r.getRelationType() == pyatspi.RELATION_LABEL_FOR for i in range(r.getNTargets())]
    if ok not in targets or ok.description != text:
        fail(f"the error's text is not said with its button (label for {[t.name for t in targets]}, "
             f"the button describes {ok.description!r})")
    expect_box_button_keys(ok, "")
    press(BUTTON, "OK", box)
    no_window(ALERT, "QUOBelin ( Version 1.1 )")
    field("Pli tricipital").queryEditableText().setTextContents("12")


def close_about(_):
    # The context-menu key, as a keyboard user closes it.
    subprocess.run(["xdotool", "key", "Menu"], check=True)
    no_window(DIALOG, " A propos")


def expect_tree_clean(_):
    for node in walk(program()):
        if node.name == "Button1":
            fail("an object named 'Button1' is in the tree (its caption, not what it is)")
        if node.getRole() == TEXT and not node.name:
            fail(f"an unnamed text field reading {text_of(node)!r} is in the tree")
        if node.getRole() == FILLER and not node.name:
            fail("an unnamed filler is in the tree")


def tab_to_surname(_):
    """Three Tabs from the off-window first tab stop: the reader hears the
    focus on the two helpers passed, each named for what it is, then on the
    surname field."""
    EVENTS.clear()
    keys(main_window().name, "Tab", "Tab", "Tab")
    wait_for("the focus heard on 'Nom'",
             lambda: any(e[0].startswith("object:state-changed:focused") and e[1] == "Nom" for e in EVENTS))
    helpers = ["Champ hors de la fenêtre", "Masse non grasse, en pour cent, champ hors de la fenêtre"]
    heard = []
    for e in EVENTS:
        if e[0] == "focus:" and (not heard or heard[-1] != e[1]):
            heard.append(e[1])
    strays = [e for e in EVENTS if "focus" in e[0] and e[1] not in helpers + ["Nom"]]
    if heard != helpers + ["Nom"]:
        fail(f"the focus heard on {heard}, not on {helpers + ['Nom']}")
    if strays:
        fail(f"focus events for other objects: {strays}")
    EVENTS.clear()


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
    press(BUTTON, "Quitter", main_window())
    press(BUTTON, "Oui", read_box("Voulez-vous vraiment quitter le programme ?"))
    wait_for("the program ends", lambda: program() is None)


def run(what, action, argument):
    action(argument)
    print(f"ok: {what}")


# ---------------------------------------------------------------- the flow

STEPS = [
    ("the tree holds only what a user reaches", expect_tree_clean, None),
    ("Tab names the off-window helpers it passes", tab_to_surname, None),
    ("the results say they are read-only", expect_read_only, ["Total des plis", "Masse grasse"]),
    ("identity and skinfolds typed through the editable text",
     set_fields, {"Nom": "BELAMI", "Prénom": "Anna", "Pli tricipital": "12", "Pli scapulaire": "15",
                  "Pli supra iliaque": "9"}),
    ("the main window's keys read as its status bar", expect_status_bar,
     "Raccourcis : Ctrl+N Nouveau, Ctrl+Retour ou F9 Calculer, Ctrl+P Imprimer, Ctrl+I A propos, "
     "Ctrl+Q Quitter, Ctrl+S Enregistrer la fiche en PDF"),
    ("Calculer pressed through its action", lambda _: press(BUTTON, "Calculer", main_window()), None),
    ("a reader is told the results at once", expect_notice,
     "Total des plis : 36 mm. Masse grasse : 25,0 %. Graphique : MASSE GRASSE 25 %, MASSE NON GRASSE 75 %."),
    ("the results read back", expect_fields, {"Total des plis": "36", "Masse grasse": "25,0"}),
    ("the chart describes the new shares", expect_chart, "MASSE GRASSE 25 %, MASSE NON GRASSE 75 %"),
    ("a reader heard the new results and the chart change", expect_heard,
     [("object:text-changed", "Total des plis", TEXT), ("object:text-changed", "Masse grasse", TEXT),
      ("object:property-change:accessible-description", None, CHART)]),
    ("Imprimer answered Oui through the box's button prints one sheet", print_sheet, None),
    ("an error shows the error display, read and closed through its button", error_box, None),
    ("Nouveau pressed through its action", lambda _: press(BUTTON, "Nouveau", main_window()), None),
    ("the fields read cleared", expect_fields,
     {"Nom": "", "Prénom": "", "Pli tricipital": "00", "Pli scapulaire": "00", "Pli supra iliaque": "00",
      "Total des plis": "00", "Masse grasse": ""}),
    ("the chart describes no share", expect_chart, ""),
    ("A propos reads its texts", read_about,
     # Each line a phrase; the credit one phrase on its two lines.
     {"labels": ["QUOBelin.", "Logiciel développé par le Docteur Vardosse.", "Médecin du sport.",
                 "E mail :", "Site Web :"],
      "links": {}}),  # filled in from the build's addresses
    ("the web link's press action opens its address", follow_link, None),  # address filled in
    ("the About box closes from the keyboard", close_about, None),
    ("the tree is still clean", expect_tree_clean, None),
    ("Quitter answered Oui ends the program", quit_program, None),
]


def main():
    email, web = sys.argv[2], sys.argv[3]
    for what, action, argument in STEPS:
        if action is read_about:
            argument["links"] = {email: "mailto:" + email, web: web}
    link_step = [step[1] for step in STEPS].index(follow_link)
    STEPS[link_step] = STEPS[link_step][:2] + (web,)
    listen("object:property-change", "object:state-changed:focused", "focus:", "object:text-changed",
           "object:state-changed:showing", "object:announcement")
    start()
    for step in STEPS:
        run(*step)


main()
