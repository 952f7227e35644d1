"""The screens of order taking on a real desktop (Xvfb 1366x768 + openbox),
on the demo data, saved as pictures for a look by eye.

The board, the order window of a demo customer found by number (the cursor
in the customer block), the menu board, the board's settings window and the
SMS window: each must have the keys and stand whole on the screen; each is
saved as SHOTS_DIR/<name>.png. The board is taken after one order of the
demo customer was saved, so its columns hold demo text.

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

        # One line and F12: the board shows the order.
        order_walk.enter_line(desk, order, "A1")
        desk.key("F12")
        desk.wait_gone(ORDER)
        desk.wait_active(BOARD)
        shot(board, "board", "the order board")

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
    print("PASS: the screens stand whole with the keys; pictures in " + shots)


if __name__ == "__main__":
    xdesk.run(main)
