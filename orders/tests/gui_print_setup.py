"""The print set-up over the order board on a real desktop (Xvfb 1366x768 +
openbox).

A new customer's order on the board, then F9 ("영수증출력[F9]") on the driver
path (DQS_PR1ON=N): " 인쇄작업 DQPRT#02.TXT" opens above the board, which
stays on top, with the keys; its file dialog (F7) too, and the set-up that
comes back when the dialog is left with Esc. Then the set-up is opened ten
times more: it opens where it was left each time, whole on the screen, and
KVPOSITION.INI keeps one place for it.

usage: gui_print_setup.py BUILD_DIR [SHOTS_DIR]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import xdesk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_walk  # noqa: E402

from order_walk import BOARD, MENU_BOARD, ORDER, SEARCH  # noqa: E402
SETUP = " 인쇄작업 DQPRT#02"
FILE_DIALOG = "문서파일"
NUMBER = "0317779999"
OPENS = 10


def stacking(desk):
    """The managed windows from the bottom to the top."""
    out = desk._out(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    if "#" not in out:
        return []
    return [int(v.strip(), 16) for v in out.split("#", 1)[1].split(",") if v.strip()]


def check_above(desk, wid, board, what):
    """Fails unless the window stands above the board and has the keys."""
    def above():
        order = stacking(desk)
        return wid in order and board in order and order.index(wid) > order.index(board)
    try:
        xdesk.wait_for(what + " above the board", above, 15)
    except xdesk.WalkFailed:
        raise xdesk.WalkFailed("%s stands below the board (stacking %r, window %d, board %d)"
                               % (what, stacking(desk), wid, board))
    if desk.active_window() != wid:
        raise xdesk.WalkFailed("%s is above the board but '%s' has the keys" % (what, desk.active_title()))


def wait_new_active(desk, title, old, what):
    """Waits until a window titled `title` other than `old` is the active
    one; returns its id."""
    def check():
        wid = desk.active_window()
        return wid if wid and wid != old and title in desk.title(wid) else None
    try:
        return xdesk.wait_for(what, check, 30)
    except xdesk.WalkFailed:
        raise xdesk.WalkFailed("%s: the active window is '%s' (%s), the set-ups are %r, the one before %d"
                               % (what, desk.active_title(), desk.active_window(), desk.windows(title), old))


def client_corner(desk, wid):
    """The window's client area's corner on the screen: (x, y)."""
    vals = {}
    for line in desk._out(["xwininfo", "-id", str(wid)]).splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y"):
            if line.startswith(key + ":"):
                vals[key] = int(line.split(":", 1)[1])
    return vals["Absolute upper-left X"], vals["Absolute upper-left Y"]


def saved_place(home):
    """[DQPRT#02.TXT] TOP and LEFT of KVPOSITION.INI."""
    path = os.path.join(home, "LOG", "KVPOSITION.INI")
    section, values = None, {}
    if not os.path.exists(path):
        return None
    with open(path, encoding="cp949", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line[1:-1].upper()
            elif section == "DQPRT#02.TXT" and "=" in line:
                k, v = line.split("=", 1)
                values[k.strip().upper()] = v.strip()
    return (values.get("TOP"), values.get("LEFT")) if values else None


def placed_corner(desk, wid, home, what):
    """The set-up's client corner once it stands where KVPOSITION.INI keeps it:
    the window manager may still be placing it when it gets the keys, and a
    loaded machine lets that take a while. The corner it stands at when it
    never gets there, for the checks to name."""
    saved = saved_place(home)
    if not saved:
        desk.settle(wid)
        return client_corner(desk, wid)
    target = (int(saved[1]), int(saved[0]))
    try:
        return xdesk.wait_for(what + " at its saved place %r" % (target,),
                              lambda: client_corner(desk, wid) == target and target, 30)
    except xdesk.WalkFailed:
        return client_corner(desk, wid)


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-prtset-")
    order_walk.write_settings(home, ["DQS_PR1ON=N", "DQS_PR2ON=N"])
    with xdesk.Desktop(home) as desk:
        board = order_walk.start_with_board(desk, build, home)
        shot = order_walk.shooter(desk, shots)

        # One order on the board: a new customer with one line.
        desk.key("space")
        desk.wait_active(SEARCH)
        desk.type(NUMBER)
        desk.key("F2")
        order = desk.wait_active(ORDER)
        desk.type("Print Walk")
        order_walk.enter_line(desk, order, "A1")
        # The 172-cell menu board stands whole on the screen, frame included.
        desk.key("F5")
        menu = desk.wait_active(MENU_BOARD)
        xdesk.check_whole(desk, menu, "the menu board")
        desk.key("Escape")
        desk.wait_active(ORDER)
        desk.key("F12")
        desk.wait_gone(ORDER)
        desk.wait_active(BOARD)

        # F9: the receipt's print set-up above the board, with the keys.
        desk.key("F9")
        setup = desk.wait_active(SETUP)
        check_above(desk, setup, board, "the print set-up")
        xdesk.check_whole(desk, setup, "the print set-up")
        shot("setup-above-board")
        # F7: the text file's dialog, above the board too; Esc leaves it.
        desk.key("F7")
        files = desk.wait_active(FILE_DIALOG)
        check_above(desk, files, board, "the file dialog")
        shot("file-dialog")
        desk.key("Escape")
        desk.wait_gone(FILE_DIALOG)
        # The set-up comes back for another choice: the job closes the one the
        # dialog was opened from and opens a new one, so for a moment there is
        # none, and the old one may still be active. The walk waits for the new
        # window to have the keys; one Esc then ends the job.
        again = wait_new_active(desk, SETUP, setup, "the print set-up back after the file dialog")
        check_above(desk, again, board, "the print set-up back after the file dialog")
        desk.key("Escape")
        desk.wait_gone(SETUP)
        desk.wait_active(BOARD)

        # Five more opens: the same place every time.
        places, saves = [], []
        for n in range(OPENS):
            desk.key("F9")
            setup = desk.wait_active(SETUP)
            check_above(desk, setup, board, "the print set-up (open %d)" % (n + 1))
            xdesk.check_whole(desk, setup, "the print set-up (open %d)" % (n + 1))
            places.append(placed_corner(desk, setup, home, "the print set-up (open %d)" % (n + 1)))
            desk.key("Escape")
            desk.wait_gone(SETUP)
            desk.wait_active(BOARD)
            saves.append(saved_place(home))
        shot("after-opens")
        if len(set(places)) != 1:
            raise xdesk.WalkFailed("the print set-up moved from open to open: %r (saved %r)" % (places, saves))
        saved = saved_place(home)
        if not saved or (int(saved[0]), int(saved[1])) != (places[-1][1], places[-1][0]):
            raise xdesk.WalkFailed("KVPOSITION.INI holds %r for the set-up, its client area stands at %r"
                                   % (saved, places[-1]))
    print("PASS: the print set-up above the board, where it was left")


if __name__ == "__main__":
    try:
        main()
    except xdesk.WalkFailed as e:
        print("FAIL:", e)
        sys.exit(1)
