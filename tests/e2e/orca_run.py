# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Debian's Orca with its debug file written line by line: Orca opens
# it with a buffered file, and the test reads each phrase while Orca runs.
#
#   /usr/bin/python3 orca_run.py --debug-file=FILE [orca's other options]
import builtins
import runpy
import sys

DEBUG_FILE = next(arg.split("=", 1)[1] for arg in sys.argv if arg.startswith("--debug-file="))
_open = builtins.open


def _open_line_buffered(file, mode="r", *args, **kwargs):
    if file == DEBUG_FILE and "w" in mode:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
