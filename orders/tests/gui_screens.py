"""The screens of order taking on a real desktop (Xvfb 1366x768 + openbox),
on the demo data, saved as pictures for a look by eye.

The board, the order window of a demo customer found by number (the cursor
in the customer block, then in the unit price of a line), the menu board,
the delivery dialog (the cursor in the unpaid amount), the board's settings
window, the SMS window and the cash-receipt entry (the cursor in the supply
amount): each must have the keys and stand whole on the screen; each is
saved as SHOTS_DIR/<name>.png. The field that has the cursor is yellow,
also where Tab selected its value whole (read from the window's pixels).
The board is taken after one order of the demo customer was saved, so its
columns hold demo text.

usage: orders/tests/gui_screens.py BUILD_DIR [SHOTS_DIR]
(SHOTS_DIR: BUILD_DIR/gui-shots/gui_screens when left out)
"""

import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "testsupport"))
sys.path.insert(0, here)
import order_walk  # noqa: E402
import xdesk  # noqa: E402
from order_walk import BOARD, MENU_BOARD, ORDER, SEARCH  # noqa: E402

MAIN = " 주문배달"
SETTINGS = " 접수환경설정"
SMS = " 문자메시지"
DELIVERY = " 배달처리"
CASH_LIST = " 현금영수증 관리"
CASH_ENTRY = " 현금영수증 거래내역"
CUSTOMER = "01011112222"    # a customer of the demo data with earlier orders


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "gui-shots", "gui_screens")
    os.makedirs(shots, exist_ok=True)
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-screens-")
    with xdesk.Desktop(home) as desk:
        def shot(wid, name, what):
            try:
                xdesk.check_whole(desk, wid, what)
            finally:  # the picture also of a window that is not whole
                desk.settle(wid)
                desk.screenshot(os.path.join(shots, name + ".png"))

        # Delivery through its dialog (delivery person and unpaid amount).
        order_walk.write_settings(home, ["DQS_BAEDAL=Y"])
        board = order_walk.start_with_board(desk, build, home)

        # The order window of a found customer: its history lines, and the
        # focus colour on the name field of the customer block.
        desk.key("space")
        search = desk.wait_active(SEARCH)
        desk.type(CUSTOMER)
        desk.key("Return")          # the search
        desk.settle(search)
        desk.key("Return")          # the found customer's order
        order = desk.wait_active(ORDER)
        desk.settle(order)
        desk.click(order, 130, 70)  # the customer's name: the cursor in the customer block
        shot(order, "order-window", "the order window")

        desk.key("F5")
        menu = desk.wait_active(MENU_BOARD)
        shot(menu, "menu-board", "the menu board")
        desk.key("Escape")
        desk.wait_active(ORDER)

        # One line: the cursor goes on to its unit price, which is yellow
        # although its amount is selected. F12: the board shows the order.
        order_walk.enter_line(desk, order, "A1")
        check_yellow(desk, order, "the order window's unit price")
        shot(order, "order-window-price", "the order window")
        desk.key("F12")
        desk.wait_gone(ORDER)
        desk.wait_active(BOARD)
        shot(board, "board", "the order board")

        # The delivery dialog of that order (F6): Tab from the name and the
        # mobile to the unpaid amount, yellow with its amount selected.
        desk.key("F6")
        delivery = desk.wait_active(DELIVERY)
        desk.settle(delivery)
        desk.key("Tab", "Tab")
        check_yellow(desk, delivery, "the delivery dialog's unpaid amount")
        shot(delivery, "delivery-unpaid", "the delivery dialog")
        desk.key("Escape")
        desk.wait_active(BOARD)

        # The settings window.
        desk.click(board, *xdesk.board_settings_button(desk, board))
        settings = desk.wait_active(SETTINGS)
        shot(settings, "settings", "the settings window")
        desk.key("Escape")
        desk.wait_active(BOARD)

        # The SMS window from the main menu: 부가서비스(&Y), "&4. 휴대폰 문자메세지(SMS) 발송".
        desk.activate(desk.windows(MAIN)[0])
        desk.wait_active(MAIN)
        sms = xdesk.open_by_keys(desk, ("alt+y", "4"), SMS)
        shot(sms, "sms", "the SMS window")
        desk.key("Escape")
        desk.wait_gone(SMS)

        # The cash-receipt entry from the main menu: 업체관리(&W), "&6. 현금영수증
        # 관리", then "신규입력[F2]". Tab down the form in screen order: number,
        # month, name, identity, kind, supply amount (its 0 selected, yellow).
        desk.activate(desk.windows(MAIN)[0])
        desk.wait_active(MAIN)
        xdesk.open_by_keys(desk, ("alt+w", "6"), CASH_LIST)
        desk.key("F2")
        entry = desk.wait_active(CASH_ENTRY)
        desk.settle(entry)
        desk.key("Tab", "Tab", "Tab", "Tab", "Tab")
        check_yellow(desk, entry, "the cash-receipt entry's supply amount")
        shot(entry, "cash-receipt-supply", "the cash-receipt entry")
        desk.key("Escape")
        desk.wait_active(CASH_LIST)
    print("PASS: the screens stand whole with the keys; pictures in " + shots)


def check_yellow(desk, wid, what):
    """A yellow field in the window: pure yellow (the focus colour) at
    least 40 pixels wide on a few lines, the margin of a field around its
    selected value (the yellow letter cells of the order lines are
    narrower)."""
    def yellow_lines():
        image = desk.pixels(wid)
        lines = 0
        for row in image.rows:
            run = best = 0
            for p in row:
                run = run + 1 if p[0] > 240 and p[1] > 240 and p[2] < 40 else 0
                best = max(best, run)
            lines += best >= 40
        return lines >= 2
    try:
        xdesk.wait_for(what + " yellow", yellow_lines, 10)
    except xdesk.WalkFailed:
        raise xdesk.WalkFailed(what + " is not yellow while it has the cursor")


if __name__ == "__main__":
    xdesk.run(main)
