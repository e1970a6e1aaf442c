#!/usr/bin/python3
"""Prints the menu bar of a running application as its accessibility tree shows it.

Usage: menu-bar.py PID [SECONDS]

Output, on one line of ASCII: a JSON array with one object per top-level
menu, {"name": text, "items": [{"name": text, "shortcut": accelerator}]},
where an accelerator is GTK's name for it ("F5", "<Primary>m") or "" for
none. An application without a menu bar prints []. Exits with 1 when no
window of the process appears on the accessibility bus within SECONDS
(default 20).
"""
import json
import sys
import time

from atspi_menus import POLL_SECONDS, application_of, find_menu_bar


def shortcut_of(item):
    # A key binding reads "mnemonic;sequence;shortcut".
    try:
        binding = item.queryAction().getKeyBinding(0)
    except NotImplementedError:
        return ""
    return binding.split(";")[-1]


def describe(menu_bar):
    return [
        {"name": menu.name, "items": [{"name": item.name, "shortcut": shortcut_of(item)} for item in menu]}
        for menu in menu_bar
    ]


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 20)
    while time.monotonic() < deadline:
        application = application_of(pid)
        # Its windows are its children; before the first one exists there is nothing to read.
        if application is not None and application.childCount > 0:
            menu_bar = find_menu_bar(application)
            print(json.dumps(describe(menu_bar) if menu_bar is not None else []))
            return 0
        time.sleep(POLL_SECONDS)
    print(f"menu-bar.py: no window of process {pid} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
