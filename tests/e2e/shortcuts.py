# SPDX-License-Identifier: GPL-3.0-or-later
# Every command from the keyboard, in the real program: real key presses
# through the X server (xdotool), the fields read back over AT-SPI.
#
#   shortcuts.py <spooler's capture folder> <author's e-mail> <author's web site>
#
# One row per case: (what, fields set first, the keys, the window the keys
# must bring up (role, name, question) or None, the keys then typed into it,
# the fields as they must read afterwards, jobs the spooler must receive).
# SAME stands for the text the field had just before the keys. Fields are
# set through AT-SPI, which computes nothing; the rows run in order.
import sys

import pyatspi

from atspi_lib import (ALERT, DIALOG, expect_fields, fail, field, jobs, keys, main_window, no_window, program,
                       read_box, set_fields, shown, start, text_of, wait_for, window_named)

CAPTURE = sys.argv[1]

QUIT = (ALERT, "Confirmation", "Voulez-vous vraiment quitter le programme ?")
PRINT = (ALERT, "Confirmation", "Imprimer le contenu de la fiche en cours ?")
ABOUT = (DIALOG, " A propos", None)
SAME = object()

FOLDS_36 = {"Pli tricipital": "12", "Pli scapulaire": "15", "Pli supra iliaque": "9"}
FOLDS_24 = {"Pli tricipital": "6", "Pli scapulaire": "10", "Pli supra iliaque": "8"}
UNTOUCHED = {"Nom": SAME, "Pli tricipital": SAME, "Total des plis": SAME, "Masse grasse": SAME}

ROWS = [
    ("Ctrl+Return computes", FOLDS_36, ["ctrl+Return"], None, None,
     {"Total des plis": "36", "Masse grasse": "25,0"}, 0),
    ("F9 computes", FOLDS_24, ["F9"], None, None, {"Total des plis": "24", "Masse grasse": "17,2"}, 0),
    # F9 after it shows F1 was handled: the keys come in order.
    ("F1 does nothing", FOLDS_36, ["F1", "F9"], None, None,
     {"Nom": SAME, "Pli tricipital": SAME, "Total des plis": "36"}, 0),
    ("Ctrl+N clears", {"Nom": "BELAMI"}, ["ctrl+n"], None, None,
     {"Nom": "", "Pli tricipital": "00", "Total des plis": "00", "Masse grasse": ""}, 0),
    ("Ctrl+Q asks the quit question, Escape answers Non", FOLDS_36, ["ctrl+q"], QUIT, ["Escape"], UNTOUCHED, 0),
    ("Ctrl+P asks the print question, Escape answers Non", FOLDS_36, ["ctrl+p"], PRINT, ["Escape"],
     {"Nom": SAME}, 0),
    ("Ctrl+P asks the print question, Return answers Oui and prints", {"Nom": "BELAMI"}, ["ctrl+p"], PRINT,
     ["Return"], {"Nom": "BELAMI"}, 1),
    # The box was opened by a shortcut: closing it is no activation that
    # recomputes, so the changed skinfolds stay uncomputed.
    ("Ctrl+I shows the About box, the Menu key closes it, nothing recomputed", FOLDS_24, ["ctrl+i"], ABOUT,
     ["Menu"], UNTOUCHED, 0),
    # Under a modal box the window's shortcuts are asleep.
    ("under the quit question Ctrl+N, F9, Ctrl+P and Ctrl+S do nothing", FOLDS_36, ["ctrl+q"], QUIT,
     ["ctrl+n", "F9", "ctrl+p", "ctrl+s", "Escape"], UNTOUCHED, 0),
    # A modifier held with Return answers nothing: Ctrl+Return is "Calculer".
    ("under the quit question Ctrl+Return, Shift+Return and Alt+Return do nothing, Alt+N answers Non",
     FOLDS_36, ["ctrl+q"], QUIT, ["ctrl+Return", "shift+Return", "alt+Return", "ctrl+KP_Enter", "alt+n"],
     UNTOUCHED, 0),
    ("Ctrl+P asks the print question, Alt+O answers Oui and prints", {"Nom": "BELAMI"}, ["ctrl+p"], PRINT,
     ["alt+o"], {"Nom": "BELAMI"}, 1),
    ("under the About box Ctrl+N, F9, Ctrl+P and Ctrl+S do nothing", FOLDS_24, ["ctrl+i"], ABOUT,
     ["ctrl+n", "F9", "ctrl+p", "ctrl+s", "Menu"], UNTOUCHED, 0),
]


def boxes_shown():
    return [w.name for w in program() if w is not None and w.getRole() in (ALERT, DIALOG)
            and w.getState().contains(pyatspi.STATE_SHOWING)]


def run_row(what, before, sequence, box, answer, after, printed):
    main = main_window().name
    set_fields(before)
    expect_fields(before)
    was = {name: text_of(field(name)) for name in after}
    jobs_before = len(jobs(CAPTURE))
    keys(main, *sequence)
    if box:
        role, name, question = box
        if question:
            read_box(question)
        else:
            window_named(role, name)
        # Keys aimed at the main window beneath the box do nothing either,
        # wherever the focus then lands.
        keys(main, "ctrl+n", "F9", wait_focus=False)
        if shown(role, name) is None:
            fail(f"{what}: the box went away under the main window's keys")
        keys(name, *answer)
        no_window(role, name)
    expect_fields({name: was[name] if text is SAME else text for name, text in after.items()})
    if not box and boxes_shown():
        fail(f"{what}: a box came up ({boxes_shown()})")
    wait_for(f"{what}: {printed} job(s) printed", lambda: len(jobs(CAPTURE)) >= jobs_before + printed)
    if len(jobs(CAPTURE)) != jobs_before + printed:
        fail(f"{what}: {len(jobs(CAPTURE)) - jobs_before} job(s) printed")
    print(f"ok: {what}")


def main():
    start()
    # The focus in a field, where a typing user has it.
    keys(main_window().name, "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab")
    for row in ROWS:
        run_row(*row)
    # Last: Ctrl+Q answered Oui ends the program.
    keys(main_window().name, "ctrl+q")
    read_box(QUIT[2])
    keys("Confirmation", "Return")
    wait_for("the program ends", lambda: program() is None)
    print("ok: Ctrl+Q answered Oui ends the program")


main()
