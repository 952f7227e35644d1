"""The order road by keys on a real desktop (Xvfb 1366x768 + openbox).

A new customer's order from the board: Space, a new number, F2, a name,
"A1" Enter, "B3" Enter, the menu board, F12; then F6 on the board with a
delivery person and an unpaid part. After each step the window that has the
keys is checked; at the end the tables: one order in the day's table, its
lines in the history, the receivable in the ledger.

usage: gui_order_road.py BUILD_DIR [SHOTS_DIR]
"""

import datetime
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import xdesk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order_walk  # noqa: E402

from order_walk import BOARD, MENU_BOARD, ORDER, SEARCH  # noqa: E402
DELIVERY = " 배달처리"
PICKER = " 배달자 선택"
NUMBER = "0317778888"


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-road-")
    # Delivery with a delivery person and the unpaid part (the delivery dialog).
    order_walk.write_settings(home, ["DQS_BAEDAL=Y"])
    with xdesk.Desktop(home) as desk:
        board = order_walk.start_with_board(desk, build, home)
        shot = order_walk.shooter(desk, shots)
        xdesk.check_whole(desk, board, "the order board")
        shot("board")

        # Space: the customer search; a number nobody has; F2: a new customer.
        desk.key("space")
        desk.wait_active(SEARCH)
        desk.type(NUMBER)
        desk.key("F2")
        order = desk.wait_active(ORDER)
        xdesk.check_whole(desk, order, "the order window")
        desk.type("Kim Road")
        shot("order-window")

        for row, code in enumerate(("A1", "B3")):
            order_walk.enter_line(desk, order, code, row)

        # The menu board (F5) and back with Esc: the keys are the order window's.
        desk.key("F5")
        menu = desk.wait_active(MENU_BOARD)
        xdesk.check_whole(desk, menu, "the menu board")
        shot("menu-board")
        desk.key("Escape")
        desk.wait_active(ORDER)

        # F12 saves the order and closes the window: the board has the keys.
        desk.key("F12")
        desk.wait_gone(ORDER)
        desk.wait_active(BOARD)
        shot("board-after-save")

        # F6: the delivery dialog; Enter on the empty name opens the picker
        # of delivery persons, F12 takes the first; the unpaid part; F12.
        desk.key("F6")
        delivery = desk.wait_active(DELIVERY)
        xdesk.check_whole(desk, delivery, "the delivery dialog")
        desk.key("Return")
        desk.wait_active(PICKER)
        desk.key("F12")
        desk.wait_active(DELIVERY)
        desk.key("Return")          # the mobile
        desk.key("Return")          # the unpaid part
        desk.type("5000")
        shot("delivery")
        desk.key("F12")
        desk.wait_gone(DELIVERY)
        desk.wait_active(BOARD)

        check_tables(home)
    print("PASS: the order road by keys")


def check_tables(home):
    """One order of the new customer in today's table, its two lines in the
    history, the unpaid 5,000 in the receivables ledger."""
    today = datetime.date.today()
    day = xdesk.find_table(home, "P%02d%02d%02d.DBF" % (today.year % 100, today.month, today.day))
    if not day:
        raise xdesk.WalkFailed("no table of today's orders")
    orders = [r for r in xdesk.dbf_rows(day) if str(r.get("DQD1G", "")).strip() == "Kim Road"]
    if len(orders) != 1:
        raise xdesk.WalkFailed("today's table holds %d orders of the new customer, not 1" % len(orders))
    o = orders[0]
    if not str(o.get("DQD07", "")).strip():
        raise xdesk.WalkFailed("the order has no delivery person: %r" % o)
    history = xdesk.find_table(home, "DQH.DBF")
    customer = str(o.get("DQD01", "")).strip()
    lines = [(r["DQH04"], r["DQH06"]) for r in xdesk.dbf_rows(history)
             if str(r.get("DQH02", "")).strip() == customer and r.get("DQH01") == today.strftime("%Y.%m.%d")]
    if sorted(lines) != [("A1", 1), ("B3", 1)]:
        raise xdesk.WalkFailed("the history holds the lines %r of customer %s, not A1 and B3" % (lines, customer))
    ledger = xdesk.find_table(home, "DQS.DBF")
    unpaid = [r for r in xdesk.dbf_rows(ledger) if xdesk.digits(r.get("DQS05")) == "5000"]
    if len(unpaid) != 1:
        raise xdesk.WalkFailed("the receivables ledger holds %d rows with 5,000 unpaid, not 1" % len(unpaid))


if __name__ == "__main__":
    xdesk.run(main)
