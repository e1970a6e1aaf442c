"""What the menu scripts share: finding a process's application and its menu bar on the accessibility bus."""
import pyatspi

POLL_SECONDS = 0.2


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:
            # An application that went away while the desktop was listed.
            continue
    return None


def find_menu_bar(accessible):
    if accessible.getRole() == pyatspi.ROLE_MENU_BAR:
        return accessible
    for child in accessible:
        if child is not None:
            found = find_menu_bar(child)
            if found is not None:
                return found
    return None
