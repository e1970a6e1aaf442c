#!/usr/bin/python3
"""Reads or chooses the menu bar items of a running application through its accessibility tree.

Usage: menu-item.py PID tree [SECONDS]
       menu-item.py PID choose CAPTION/CAPTION/... [SECONDS]

tree prints, on one line of ASCII, the menu bar as a JSON array of
{"name", "role", "checked", "enabled", "items"}, where role is the
accessible role's name ("menu item", "check menu item", "radio menu item",
"separator", "menu") and items is present only for an entry with a submenu.
Hidden entries are left out.
choose runs the accessible action of the entry at the path of captions,
from the top-level entry of the menu bar down, as assistive tools do, and
prints nothing. Exits with 1 when no menu bar (or no such entry) appears
within SECONDS (default 20).
"""
import json
import sys
import time

import pyatspi

from atspi_menus import POLL_SECONDS, application_of, find_menu_bar


def describe(entry):
    states = entry.getState()
    described = {
        "name": entry.name,
        "role": entry.getRoleName(),
        "checked": states.contains(pyatspi.STATE_CHECKED),
        "enabled": states.contains(pyatspi.STATE_SENSITIVE),
    }
    if entry.getRole() == pyatspi.ROLE_MENU:
        described["items"] = visible_entries(entry)
    return described


def visible_entries(menu):
    # GTK keeps hidden entries in the tree; a user sees no trace of them.
    return [describe(child) for child in menu if child.getState().contains(pyatspi.STATE_VISIBLE)]


def find_entry(menu_bar, captions):
    entry = menu_bar
    for caption in captions:
        entry = next((child for child in entry if child is not None and child.name == caption), None)
        if entry is None:
            return None
    return entry


def main():
    pid = int(sys.argv[1])
    command = sys.argv[2]
    captions = sys.argv[3].split("/") if command == "choose" else []
    seconds_at = 4 if command == "choose" else 3
    deadline = time.monotonic() + (float(sys.argv[seconds_at]) if len(sys.argv) > seconds_at else 20)
    while time.monotonic() < deadline:
        application = application_of(pid)
        menu_bar = find_menu_bar(application) if application is not None else None
        if menu_bar is not None and menu_bar.childCount > 0:
            if command == "tree":
                print(json.dumps(visible_entries(menu_bar)))
                return 0
            entry = find_entry(menu_bar, captions)
            if entry is not None:
                entry.queryAction().doAction(0)
                return 0
        time.sleep(POLL_SECONDS)
    print(f"menu-item.py: no menu bar entry {captions} of process {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
