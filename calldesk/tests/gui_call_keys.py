"""Where the keys go around a call, on a real desktop (Xvfb 1366x768 +
openbox), with CallDesk's shipped choices for a busy counter: the auto-close
confirmation and the large display (AUTGO=Y, BIGON=Y).

OrderDesk runs on the demo data with its board up (it stays on top);
CallDesk is started from OrderDesk's menu, its caller-ID port on a stand-in
box (cidsim). A round:

- An order is being typed in OrderDesk (a new customer from the board, one
  line). A demo customer calls: the confirmation has the keys; Y opens the
  caller's order window in CallDesk with the keys; F4 and Y on its question
  close it, and the keys go back to the order being typed, which takes its
  second line and F12.
- The same with a demo company's call answered by N: the large display has
  the keys (it shows "고객정보[F3]"); F3 opens the company with the keys;
  Esc closes it and the keys go back to the order being typed.
- A list opened from the menu over the board (the cash-receipt list) comes
  up above the board with the keys; a call, Y, F4: the list has the keys
  again, above the board; Esc closes it.

After each step the window with the keys is checked, and checked again to
keep them for a moment (a window that comes back on top a little later took
them from the worker). CallDesk is ended after each round and started again
for the next, so every round's first call is the first call after CallDesk
starts. At the end today's orders hold each typed order with both lines.

usage: gui_call_keys.py BUILD_DIR [SHOTS_DIR]   (ORDERDESK_CALL_KEYS_ROUNDS, default 10)
"""

import datetime
import time
import os
import signal
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "testsupport"))
sys.path.insert(0, os.path.join(here, "..", "..", "orders", "tests"))
sys.path.insert(0, here)
import call_walk  # noqa: E402
import order_walk  # noqa: E402
import xdesk  # noqa: E402
from call_walk import BIG, CALL_LOG, CALLER, COMPANY, COMPANY_CALLER, CONFIRM, MAIN  # noqa: E402
from order_walk import BOARD, ORDER, SEARCH  # noqa: E402

CASH_LIST = " 현금영수증 관리"
QUESTION = "확인"  # the question before an order is dropped
ROUNDS = int(os.environ.get("ORDERDESK_CALL_KEYS_ROUNDS", "10"))
HOLD = 0.5  # how long a window must keep the keys it was given


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-call-keys-")
    call_walk.write_settings(home)
    typed = []
    with xdesk.Desktop(home) as desk:
        shot = order_walk.shooter(desk, shots)
        board = order_walk.start_with_board(desk, build, home)
        orderdesk_pid = desk.pid(board)
        call = call_walk.start_box(desk, build, home)

        walk = Walk(desk, board, orderdesk_pid, call, shot)
        for n in range(ROUNDS):
            walk.round = n + 1
            walk.start_calldesk()
            typed.append(walk.order_through_call("Keys Y %d" % n, "03177%05d" % (2 * n), answer="y"))
            typed.append(walk.order_through_call("Keys N %d" % n, "03177%05d" % (2 * n + 1), answer="n"))
            walk.list_through_call()
            walk.end_calldesk()
            print("round %d of %d: the keys went where they belong" % (n + 1, ROUNDS), flush=True)
        check_orders(home, typed)
    print("PASS: %d rounds of calls; the keys stayed with the caller's windows and came back to the work" % ROUNDS)


class Walk:
    def __init__(self, desk, board, orderdesk_pid, call, shot):
        self.desk, self.board, self.orderdesk_pid, self.call, self.shot = desk, board, orderdesk_pid, call, shot
        self.calldesk_pid = None
        self.round = 0

    def fail(self, what):
        raise xdesk.WalkFailed("round %d: %s" % (self.round, what))

    def keys_on(self, title, pid, what, timeout=30.0):
        """Waits until a window `title` of the process `pid` has the keys,
        then checks it keeps them for HOLD seconds; returns its id."""
        desk = self.desk

        def mine():
            wid = desk.active_window()
            return wid if wid and title in desk.title(wid) and desk.pid(wid) == pid else None
        try:
            wid = xdesk.wait_for(what + " with the keys", mine, timeout)
        except xdesk.WalkFailed:
            self.fail("%s does not have the keys: '%s' has them" % (what, desk.active_title()))
        self.hold(wid, what)
        return wid

    def hold(self, wid, what):
        desk = self.desk
        end = time.monotonic() + HOLD
        while time.monotonic() < end:
            now = desk.active_window()
            if now != wid:
                # The window system may report no window for a moment while
                # it hands the keys over; any other window took them.
                if now is None:
                    continue
                self.fail("%s lost the keys to '%s' (of %s)" % (what, desk.title(now),
                                                                 xdesk.program_of(desk.pid(now)) or "?"))
            time.sleep(0.05)

    # ---- CallDesk ---------------------------------------------------------
    def start_calldesk(self):
        desk = self.desk
        call_log, self.calldesk_pid = call_walk.start_calldesk(desk)
        self.keys_on(CALL_LOG, self.calldesk_pid, "CallDesk's call log")
        xdesk.check_above(desk, call_log, self.board, "CallDesk's call log")
        if self.round == 1:
            self.shot("call-log")

    def end_calldesk(self):
        pid = self.calldesk_pid
        os.kill(pid, signal.SIGTERM)
        xdesk.wait_for("CallDesk to end", lambda: not os.path.exists("/proc/%d" % pid)
                       or xdesk.program_of(pid) != "calldesk" or open("/proc/%d/stat" % pid).read().split()[2] == "Z",
                       30)
        self.desk.wait_gone(CALL_LOG)
        self.calldesk_pid = None

    # ---- the walks ----------------------------------------------------------
    def new_order(self, name, number):
        """From the board: the customer search, a number nobody has, F2, a
        name and the first line; returns the order window's id."""
        desk = self.desk
        desk.activate(self.board)
        self.keys_on(BOARD, self.orderdesk_pid, "the board")
        desk.key("space")
        desk.wait_active(SEARCH)
        desk.type(number)
        desk.key("F2")
        order = self.keys_on(ORDER, self.orderdesk_pid, "OrderDesk's order window")
        desk.type(name)
        order_walk.enter_line(desk, order, "A1", 0)
        return order

    def go_on_typing(self, order):
        """The order being typed has the keys again: its second line and F12."""
        desk = self.desk
        if self.keys_on(ORDER, self.orderdesk_pid, "the order being typed") != order:
            self.fail("another order window than the one being typed has the keys")
        order_walk.enter_line(desk, order, "B3", 1)
        desk.key("F12")
        xdesk.wait_for("the order window to close", lambda: order not in desk.windows(ORDER), 30)
        self.keys_on(BOARD, self.orderdesk_pid, "the board after the order")

    def cancel_order(self, caller):
        """F4 on the caller's order window and Y on its question."""
        desk = self.desk
        desk.key("F4")
        self.keys_on(QUESTION, self.calldesk_pid, "the question of the caller's order window")
        desk.key("y")
        xdesk.wait_for("the caller's order window to close", lambda: caller not in desk.windows(ORDER), 30)

    def order_through_call(self, name, number, answer):
        desk = self.desk
        order = self.new_order(name, number)
        if answer == "y":
            self.call(CALLER)
            confirm = self.keys_on(CONFIRM, self.calldesk_pid, "the confirmation")
            desk.wait_window(BIG)
            xdesk.check_above(desk, confirm, order, "the confirmation")
            desk.key("y")
            desk.wait_gone(CONFIRM)
            caller = self.keys_on(ORDER, self.calldesk_pid, "the caller's order window")
            xdesk.check_above(desk, caller, self.board, "the caller's order window")
            if self.round == 1:
                self.shot("caller-order")
            self.cancel_order(caller)
        else:
            self.call(COMPANY_CALLER)
            self.keys_on(CONFIRM, self.calldesk_pid, "the confirmation")
            desk.key("n")
            desk.wait_gone(CONFIRM)
            big = self.keys_on(BIG, self.calldesk_pid, "the large display showing 고객정보[F3]")
            if self.round == 1:
                self.shot("large-display")
            desk.key("F3")
            company = self.keys_on(COMPANY, self.calldesk_pid, "the company of the call")
            xdesk.check_above(desk, company, big, "the company of the call")
            desk.key("Escape")
            desk.wait_gone(COMPANY)
        self.go_on_typing(order)
        return name

    def list_through_call(self):
        """The cash-receipt list from the menu over the board, a call with
        Y, the caller's window closed: the list has the keys again."""
        desk = self.desk
        desk.activate(desk.windows(MAIN)[0])
        desk.wait_active(MAIN)
        cash = xdesk.open_by_keys(desk, ("alt+w", "6"), CASH_LIST)
        self.keys_on(CASH_LIST, self.orderdesk_pid, "the cash-receipt list")
        xdesk.check_above(desk, cash, self.board, "the cash-receipt list")
        if self.round == 1:
            self.shot("list-over-board")
        self.call(CALLER)
        self.keys_on(CONFIRM, self.calldesk_pid, "the confirmation over the list")
        desk.key("y")
        desk.wait_gone(CONFIRM)
        caller = self.keys_on(ORDER, self.calldesk_pid, "the caller's order window over the list")
        self.cancel_order(caller)
        if self.keys_on(CASH_LIST, self.orderdesk_pid, "the list after the call") != cash:
            self.fail("another list than the one open has the keys")
        xdesk.check_above(desk, cash, self.board, "the list after the call")
        desk.key("Escape")
        desk.wait_gone(CASH_LIST)
        self.keys_on(MAIN, self.orderdesk_pid, "OrderDesk's main window after the list")
        xdesk.check_above(desk, self.board, desk.windows(MAIN)[0], "the board after the list")


def check_orders(home, names):
    """Today's table holds one order of each new customer typed, and the
    history both its lines."""
    today = datetime.date.today()
    day = xdesk.find_table(home, "P%02d%02d%02d.DBF" % (today.year % 100, today.month, today.day))
    if not day:
        raise xdesk.WalkFailed("no table of today's orders")
    rows = xdesk.dbf_rows(day)
    history = xdesk.dbf_rows(xdesk.find_table(home, "DQH.DBF"))
    for name in names:
        orders = [r for r in rows if str(r.get("DQD1G", "")).strip() == name]
        if len(orders) != 1:
            raise xdesk.WalkFailed("today's table holds %d orders of '%s', not 1" % (len(orders), name))
        customer = str(orders[0].get("DQD01", "")).strip()
        lines = sorted(r["DQH04"] for r in history
                       if str(r.get("DQH02", "")).strip() == customer and r.get("DQH01") == today.strftime("%Y.%m.%d"))
        if lines != ["A1", "B3"]:
            raise xdesk.WalkFailed("the order of '%s' holds the lines %r, not A1 and B3" % (name, lines))


if __name__ == "__main__":
    xdesk.run(main)
