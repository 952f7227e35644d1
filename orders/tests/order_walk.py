"""Steps the order walks share: OrderDesk started on the desktop with its
demo data, the order board opened from the menu, screenshots by name."""

import os

import xdesk

BOARD = " 주문접수"
ORDER = " 주문내역입력"
SEARCH = " 고객검색"
MENU_BOARD = " 메뉴판"


def write_settings(home, lines):
    """LOG/DQTYPE.INI [SET] with the given "KEY=VALUE" lines."""
    os.makedirs(os.path.join(home, "LOG"), exist_ok=True)
    with open(os.path.join(home, "LOG", "DQTYPE.INI"), "w", newline="\r\n") as f:
        f.write("[SET]\n" + "".join(line + "\n" for line in lines))


def start_with_board(desk, build, home):
    """Starts OrderDesk (--demo) and opens the board from the menu
    (자료관리(&T), "&1. 일별 주문 접수"); returns the board's window."""
    desk.start([os.path.join(build, "orderdesk", "orderdesk"), "--demo"], "orderdesk", ORDERDESK_HOME=home)
    desk.wait_active(" 주문배달", 90)
    return xdesk.open_by_keys(desk, ("alt+t", "1"), BOARD)


def shooter(desk, shots):
    """shot(name): a screenshot into `shots` (nothing without a folder)."""
    def shot(name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            desk.screenshot(os.path.join(shots, name + ".png"))
    return shot


def enter_line(desk, order, code, row=0):
    """One line of the order window by keys. The customer block has no key
    to the lines, so a click puts the cursor in the row's code cell (rows 24
    pixels apart); the code and Enter take the product and its price with
    quantity 1, and the order window keeps the keys."""
    desk.click(order, 580, 40 + 24 * row)
    desk.settle(order)
    desk.type(code)
    desk.key("Return")
    desk.settle(order)
    desk.wait_active(ORDER)
