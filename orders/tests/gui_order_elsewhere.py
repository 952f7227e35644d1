"""A known customer's order on a real desktop (Xvfb 1366x768 + openbox), by
keys, with another PC changing the customer's telephone while the order is
typed.

The board (자료관리(&T), "&1. 일별 주문 접수"); Space, the demo customer's
mobile number, Enter: the order window of 홍길동; "A1" Enter on the first
line. Another PC's customer screen changes the telephone (orders_peer row
DQM.DBF ... KVM34). F12: the window asks whether to write over the change,
naming the customer and 전화번호; N, then N to loading it again: the window
keeps the keys and the typed line, DQM.DBF is byte for byte as the other PC
left it and no order was saved. F12 again, Y: the order is saved, the window
closes, and the customer's telephone is the one on the screen.

usage: gui_order_elsewhere.py BUILD_DIR [SHOTS_DIR]
"""

import datetime
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import xdesk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_walk  # noqa: E402

from order_walk import BOARD, ORDER, SEARCH  # noqa: E402
CONFIRM = " 확인"
NAME = "홍길동"
MOBILE = "01011112222"
THEIRS = "02-999-9999"
ASKED = "다른 컴퓨터에서 바뀐 고객 홍길동입니다 (전화번호)."


def customer(home):
    """(record number, KVM34) of the demo customer in DQM.DBF."""
    for n, r in enumerate(xdesk.dbf_rows(xdesk.find_table(home, "DQM.DBF")), start=1):
        if str(r.get("KVM01", "")).strip() == NAME:
            return n, str(r.get("KVM34", "")).strip()
    raise xdesk.WalkFailed("no demo customer " + NAME)


def orders_of(home):
    today = datetime.date.today()
    day = xdesk.find_table(home, "P%02d%02d%02d.DBF" % (today.year % 100, today.month, today.day))
    if not day:
        return []
    return [r for r in xdesk.dbf_rows(day) if str(r.get("DQD1G", "")).strip() == NAME]


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-elsewhere-")
    with xdesk.Desktop(home) as desk:
        told = xdesk.start_told(desk, build, home)
        board = xdesk.open_by_keys(desk, ("alt+t", "1"), BOARD)
        shot = order_walk.shooter(desk, shots)
        recno, ours = customer(home)

        # Space: the customer search; the demo customer's mobile, Enter: one
        # customer found, whose order window opens (Enter again on the list
        # when the search does not choose a single hit by itself).
        desk.key("space")
        desk.wait_active(SEARCH)
        desk.type(MOBILE)
        desk.key("Return")
        xdesk.wait_for("the order window or the list",
                       lambda: desk.active_title() in (ORDER, SEARCH), timeout=30)
        if desk.active_title() == SEARCH:
            desk.settle(desk.active_window())
            desk.key("Return")
        order = desk.wait_active(ORDER)
        desk.settle(order)
        order_walk.enter_line(desk, order, "A1", 0)
        shot("elsewhere-typed")

        # Another PC's customer screen changes the telephone.
        dqm = xdesk.find_table(home, "DQM.DBF")
        env = dict(os.environ, ORDERDESK_HOME=home, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([os.path.join(build, "orders", "orders_peer"), os.path.dirname(dqm),
                               datetime.date.today().strftime("%Y.%m.%d"), "row", os.path.basename(dqm), str(recno),
                               "KVM34", THEIRS], env=env, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise xdesk.WalkFailed("orders_peer ended with %d: %s" % (done.returncode, done.stderr))
        before = file_bytes(dqm)

        # F12: asked; N, N (not written over, not loaded again).
        desk.key("F12")
        desk.wait_active(CONFIRM)
        lines = xdesk.wait_for("the question in the trace", told, 15)
        if not lines[-1].startswith(ASKED):
            raise xdesk.WalkFailed("asked %r, not %r" % (lines[-1], ASKED))
        shot("elsewhere-asked")
        desk.key("n")
        xdesk.wait_for("the question whether to load it again", lambda: len(told()) == 2, 15)
        desk.wait_active(CONFIRM)
        desk.key("n")
        desk.wait_active(ORDER)
        desk.settle(order)
        if file_bytes(dqm) != before:
            raise xdesk.WalkFailed("DQM.DBF changed after the refusal")
        if orders_of(home):
            raise xdesk.WalkFailed("an order was saved after the refusal")

        # F12 again, Y: written over; the order is saved and the window closes.
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_gone(ORDER)
        desk.wait_active(BOARD)
        xdesk.wait_for("the saved order", lambda: len(orders_of(home)) == 1, 15)
        if customer(home)[1] != ours:
            raise xdesk.WalkFailed("the telephone is %r, not the screen's %r" % (customer(home)[1], ours))
        shot("elsewhere-saved")
        desk.activate(board)
    print("PASS: a customer another PC changed while an order was typed is never written over unasked")


if __name__ == "__main__":
    xdesk.run(main)
