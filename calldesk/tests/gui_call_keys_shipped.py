"""Where the keys go around a call while an order is typed, on a real
desktop (Xvfb 1366x768 + openbox), with CallDesk's shipped settings
(AUTGO=N, BIGON=N, SCRON=Y: the call log shows the call) and with the
settings of a busy counter (AUTGO=Y, BIGON=Y: the auto-close confirmation
and the large display).

OrderDesk runs on the demo data with its board up (it stays on top); the
stand-in caller-ID box (cidsim) rings. A round types one order from the
board (a new customer, its first line) and takes it through calls with
each of the settings in turn: CallDesk is started from OrderDesk's menu
with them (its call log comes up above the board with the keys), the clerk
goes back to the order and a demo customer calls 0.2 s later, the first
call after CallDesk's start; CallDesk is ended again afterwards.

- shipped: the call log has the keys, above the order. In odd rounds Esc
  closes it; in even rounds F5 opens the caller's order window in CallDesk
  with the keys, F4 and Y on its question close it, the call log has the
  keys again and Esc closes it. The order being typed has the keys.
- busy: the confirmation has the keys (above the large display); Y opens
  the caller's order window with the keys; F4 and Y close it and the order
  being typed has the keys. In the first and the last round a demo company
  calls too: N on the confirmation gives the large display the keys (it
  shows "고객정보[F3]"), F3 opens the company with the keys, Esc closes it
  and the order being typed has the keys.

The order takes its second line and F12. In the first round a list opened
from the menu over the board (the cash-receipt list) goes through a call
with each of the settings and has the keys again afterwards, above the
board.

After each step the window with the keys is checked; where a call's window
comes up or the keys come back, it is checked again to keep them for a
moment (a window that comes back on top a little later took them from the
worker). At the end today's orders hold each typed order with both lines.

usage: gui_call_keys_shipped.py BUILD_DIR [SHOTS_DIR]   (ORDERDESK_CALL_KEYS_ROUNDS, default 10)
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
BAR = "주문배달\\(CID\\)"  # CallDesk's small bar, top right (a pattern of xdotool search)
QUESTION = "확인"  # the question before an order is dropped
ROUNDS = int(os.environ.get("ORDERDESK_CALL_KEYS_ROUNDS", "10"))
HOLD = 0.5  # how long a window must keep the keys it was given
EARLY = 0.2  # the first call after the clerk went back to the order
SHIPPED = {"AUTGO": "N", "BIGON": "N", "SCRON": "Y"}
BUSY = {"AUTGO": "Y", "BIGON": "Y", "SCRON": "Y"}


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-call-keys-")
    call_walk.write_settings(home, SHIPPED)
    typed = []
    with xdesk.Desktop(home) as desk:
        shot = order_walk.shooter(desk, shots)
        board = order_walk.start_with_board(desk, build, home)
        orderdesk_pid = desk.pid(board)
        call = call_walk.start_box(desk, build, home)

        walk = Walk(desk, home, board, orderdesk_pid, call, shot)
        started = time.monotonic()
        for n in range(ROUNDS):
            walk.round = n + 1
            typed.append(walk.order_through_calls("Keys %d" % n, "03178%05d" % n, by_f5=n % 2 == 1,
                                                  company=n in (0, ROUNDS - 1)))
            print("round %d of %d: the keys went where they belong (%.0f s)" % (n + 1, ROUNDS,
                                                                                time.monotonic() - started),
                  flush=True)
        check_orders(home, typed)
    print("PASS: %d rounds of calls with the shipped and the busy settings, each first call %.1f s after "
          "CallDesk's start; the keys stayed with the call's windows and came back to the work" % (ROUNDS, EARLY))


class Walk:
    def __init__(self, desk, home, board, orderdesk_pid, call, shot):
        self.desk, self.home, self.board, self.orderdesk_pid, self.call, self.shot = (
            desk, home, board, orderdesk_pid, call, shot)
        self.calldesk_pid = None
        self.round = 0
        self.setting = ""
        # CallDesk's small bar has the keys only when the worker goes to it,
        # which this walk never does: not even for a moment as a window of
        # a call closes.
        self.keys = desk.follow_keys()
        self.bars = set()

    def fail(self, what):
        raise xdesk.WalkFailed("round %d, %s settings: %s" % (self.round, self.setting, what))

    def keys_on(self, title, pid, what, hold=HOLD, timeout=30.0):
        """Waits until a window `title` of the process `pid` has the keys,
        then checks it keeps them for `hold` seconds; returns its id."""
        desk = self.desk

        def mine():
            wid = desk.active_window()
            return wid if wid and title in desk.title(wid) and desk.pid(wid) == pid else None
        try:
            wid = xdesk.wait_for(what + " with the keys", mine, timeout)
        except xdesk.WalkFailed:
            self.fail("%s does not have the keys: '%s' has them" % (what, desk.active_title()))
        self.hold(wid, what, hold)
        self.check_bar(what)
        return wid

    def check_bar(self, what):
        if any(w in self.bars for w in self.keys.since()):
            self.fail("CallDesk's small bar had the keys on its own (the worker never went to it) before "
                      + what)

    def hold(self, wid, what, seconds):
        desk = self.desk
        end = time.monotonic() + seconds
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
    def start_calldesk(self, settings):
        """CallDesk with `settings`, started from OrderDesk's menu: its call
        log above the board with the keys."""
        desk = self.desk
        call_walk.write_settings(self.home, settings)
        call_log, self.calldesk_pid = call_walk.start_calldesk(desk, settle=False)
        self.bars.update(xdesk.wait_for("CallDesk's small bar", lambda: [
            w for w in desk.windows(BAR) if desk.pid(w) == self.calldesk_pid], 30))
        self.keys_on(CALL_LOG, self.calldesk_pid, "CallDesk's call log", hold=0)
        xdesk.check_above(desk, call_log, self.board, "CallDesk's call log")
        return call_log

    def end_calldesk(self):
        pid = self.calldesk_pid
        os.kill(pid, signal.SIGTERM)
        xdesk.wait_for("CallDesk to end", lambda: not os.path.exists("/proc/%d" % pid)
                       or xdesk.program_of(pid) != "calldesk" or open("/proc/%d/stat" % pid).read().split()[2] == "Z",
                       30)
        self.desk.wait_gone(CALL_LOG)
        self.calldesk_pid = None

    def early_call(self, work, number, what):
        """CallDesk was just started over `work`: the clerk goes back to it,
        and the box rings EARLY seconds later."""
        desk = self.desk
        desk.activate(work)
        xdesk.wait_for(what + " with the keys again", lambda: desk.active_window() == work, 30)
        time.sleep(EARLY)  # the moment of the ring is what this walk varies
        self.call(number)

    # ---- the order being typed ----------------------------------------------
    def new_order(self, name, number):
        """From the board: the customer search, a number nobody has, F2, a
        name and the first line; returns the order window's id."""
        desk = self.desk
        desk.activate(self.board)
        self.keys_on(BOARD, self.orderdesk_pid, "the board", hold=0)
        desk.key("space")
        desk.wait_active(SEARCH)
        desk.type(number)
        desk.key("F2")
        order = self.keys_on(ORDER, self.orderdesk_pid, "OrderDesk's order window", hold=0)
        desk.type(name)
        order_walk.enter_line(desk, order, "A1", 0)
        return order

    def back_to_order(self, order, what):
        if self.keys_on(ORDER, self.orderdesk_pid, "the order being typed " + what) != order:
            self.fail("another order window than the one being typed has the keys " + what)

    def finish_order(self, order):
        """The order being typed has the keys: its second line and F12."""
        desk = self.desk
        order_walk.enter_line(desk, order, "B3", 1)
        desk.key("F12")
        xdesk.wait_for("the order window to close", lambda: order not in desk.windows(ORDER), 30)
        self.keys_on(BOARD, self.orderdesk_pid, "the board after the order", hold=0)

    # ---- the caller's windows -------------------------------------------------
    def cancel_caller_order(self, caller):
        """F4 on the caller's order window and Y on its question."""
        desk = self.desk
        desk.key("F4")
        self.keys_on(QUESTION, self.calldesk_pid, "the question of the caller's order window", hold=0)
        desk.key("y")
        xdesk.wait_for("the caller's order window to close", lambda: caller not in desk.windows(ORDER), 30)

    def log_answers(self, over, by_f5):
        """The call log shows the call (shipped settings): it has the keys
        above `over`; F5, the caller's order window and its cancel when
        `by_f5`; Esc closes it."""
        desk = self.desk
        log = self.keys_on(CALL_LOG, self.calldesk_pid, "the call log showing the call")
        xdesk.check_above(desk, log, over, "the call log showing the call")
        if by_f5:
            desk.key("F5")
            caller = self.keys_on(ORDER, self.calldesk_pid, "the caller's order window from the call log")
            self.cancel_caller_order(caller)
            self.keys_on(CALL_LOG, self.calldesk_pid, "the call log after the caller's order window")
        desk.key("Escape")
        desk.wait_gone(CALL_LOG)

    def confirmation_yes(self, over):
        """The confirmation (busy settings) has the keys above `over`; Y,
        the caller's order window with the keys, its cancel."""
        desk = self.desk
        confirm = self.keys_on(CONFIRM, self.calldesk_pid, "the confirmation")
        desk.wait_window(BIG)
        xdesk.check_above(desk, confirm, over, "the confirmation")
        desk.key("y")
        desk.wait_gone(CONFIRM)
        caller = self.keys_on(ORDER, self.calldesk_pid, "the caller's order window")
        xdesk.check_above(desk, caller, self.board, "the caller's order window")
        if self.round == 1:
            self.shot("caller-order")
        self.cancel_caller_order(caller)

    def confirmation_no(self):
        """A company's call answered by N: the large display, F3, the
        company, Esc."""
        desk = self.desk
        self.call(COMPANY_CALLER)
        self.keys_on(CONFIRM, self.calldesk_pid, "the confirmation of the company's call")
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

    # ---- the rounds -------------------------------------------------------------
    def order_through_calls(self, name, number, by_f5, company):
        """An order typed through CallDesk with the shipped settings, then
        with the busy ones, each started anew and rung at once."""
        order = self.new_order(name, number)

        self.setting = "shipped"
        self.start_calldesk(SHIPPED)
        self.early_call(order, CALLER, "the order being typed")
        if self.round == 1:
            self.shot("call-log-over-order")
        self.log_answers(order, by_f5)
        self.back_to_order(order, "after the call log closed")
        self.end_calldesk()

        self.setting = "busy"
        self.start_calldesk(BUSY)
        self.early_call(order, CALLER, "the order being typed")
        self.confirmation_yes(order)
        self.back_to_order(order, "after the caller's order window")
        if company:
            self.confirmation_no()
            self.back_to_order(order, "after the company")
        self.finish_order(order)
        if self.round == 1:
            self.list_through_call(lambda over: self.confirmation_yes(over))
            self.end_calldesk()
            self.setting = "shipped"
            self.start_calldesk(SHIPPED)
            self.list_through_call(self.log_answers, by_f5=True)
        self.end_calldesk()
        return name

    def list_through_call(self, answer, **how):
        """The cash-receipt list from the menu over the board, a call
        answered by `answer`: the list has the keys again, above the board."""
        desk = self.desk
        desk.activate(desk.windows(MAIN)[0])
        desk.wait_active(MAIN)
        cash = xdesk.open_by_keys(desk, ("alt+w", "6"), CASH_LIST)
        self.keys_on(CASH_LIST, self.orderdesk_pid, "the cash-receipt list", hold=0)
        xdesk.check_above(desk, cash, self.board, "the cash-receipt list")
        if self.setting == "busy":
            self.shot("list-over-board")
        self.call(CALLER)
        answer(cash, **how)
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
