# SPDX-License-Identifier: GPL-3.0-or-later
# Keys and the pointer of a GNOME Shell session, through mutter's remote
# desktop interface (org.gnome.Mutter.RemoteDesktop on the session bus): the
# input a user's devices give, for a compositor that reads no other.
# One session for the whole run: mutter gives a window the keyboard focus
# on the first key of a new session's device, so a session per key would
# lose that key. Reads one command a line and answers "done <command>":
#   keys CODE[,CODE...]   press the evdev key codes in order, release them
#                         in reverse (a chord: 29,16 is Ctrl+Q)
#   move X Y              the pointer to X,Y, from the screen's top-left
#                         corner (moved there first, beyond the screen)
#   click BUTTON          press and release an evdev button (272: left)
import sys

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
SESSION_INTERFACE = 'org.gnome.Mutter.RemoteDesktop.Session'


def call(path, interface, method, args=None, reply=None):
    return BUS.call_sync('org.gnome.Mutter.RemoteDesktop', path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
                   'CreateSession', reply='(o)').unpack()[0]
    call(session, SESSION_INTERFACE, 'Start')

    def key(code, pressed):
        call(session, SESSION_INTERFACE, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (code, pressed)))

    def motion(dx, dy):
        call(session, SESSION_INTERFACE, 'NotifyPointerMotionRelative', GLib.Variant('(dd)', (dx, dy)))

    print('ready', flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == 'keys':
            codes = [int(c) for c in words[1].split(',')]
            for code in codes:
                key(code, True)
            for code in reversed(codes):
                key(code, False)
        elif words[0] == 'move':
            # Down the left edge first: the top-left corner is the shell's
            # hot corner when it is enabled.
            motion(-100000.0, 100000.0)
            motion(0.0, -100000.0)
            motion(float(words[1]), float(words[2]))
        elif words[0] == 'click':
            button = int(words[1])
            call(session, SESSION_INTERFACE, 'NotifyPointerButton', GLib.Variant('(ib)', (button, True)))
            call(session, SESSION_INTERFACE, 'NotifyPointerButton', GLib.Variant('(ib)', (button, False)))
        else:
            print('unknown command: ' + line.strip(), file=sys.stderr, flush=True)
            continue
        print('done ' + ' '.join(words), flush=True)
    call(session, SESSION_INTERFACE, 'Stop')


if __name__ == '__main__':
    main()
