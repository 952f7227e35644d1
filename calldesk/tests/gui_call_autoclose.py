"""Calls while OrderDesk's board and its settings window are open, on a real
desktop (Xvfb 1366x768 + openbox).

OrderDesk runs on the demo data with its board open, which stays on top;
CallDesk is started from OrderDesk's menu ("부가서비스", "3") with the
auto-close confirmation and the large display switched on, its caller-ID
port on a stand-in box (cidsim): its call log comes up above the board with
the keys, which its small stay-on-top bar does not take. Then the board's
settings window " 접수환경설정" is opened. A demo company calls: the
confirmation takes the keys, Y opens the company in CallDesk's corporate
screen with the keys; Esc closes it. A demo customer calls: the large
display stands whole on the screen, and the confirmation comes up above
everything and takes the keys although the settings dialog of the other
program is modal; Y opens the caller's order window with the keys. A line
typed there and F12 save an order of that customer. After each step the
window that has the keys is checked.

Then more calls of unknown numbers than a log window shows at once: the
call log shows the newest; from its menu (the Menu key) the full log "3"
and the statistics "5" open whole on the screen with the keys, the full log
with its newest call in view (the selected row, which is the newest, drawn
in the lower part of the grid) and the statistics with the red totals row
across the year.

usage: gui_call_autoclose.py BUILD_DIR [SHOTS_DIR]
"""

import datetime
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "testsupport"))
sys.path.insert(0, os.path.join(here, "..", "..", "orders", "tests"))
sys.path.insert(0, here)
import call_walk  # noqa: E402
import order_walk  # noqa: E402
import xdesk  # noqa: E402
from call_walk import BIG, CALL_LOG, CALLER, COMPANY, COMPANY_CALLER, CONFIRM, MAIN  # noqa: E402
from order_walk import BOARD, ORDER  # noqa: E402

SETTINGS = " 접수환경설정"
STATISTICS = " 통화량 집계"
MORE_CALLS = 45             # more rows than a log window shows at once


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-call-")
    # The confirmation for a known caller while other windows are open, and
    # the large display, which must not take the keys from it.
    call_walk.write_settings(home)
    with xdesk.Desktop(home) as desk:
        def shot(name):
            if shots:
                os.makedirs(shots, exist_ok=True)
                desk.screenshot(os.path.join(shots, name + ".png"))

        orderdesk = desk.start([os.path.join(build, "orderdesk", "orderdesk"), "--demo"], "orderdesk",
                               ORDERDESK_HOME=home)
        desk.wait_active(MAIN, 90)

        call = call_walk.start_box(desk, build, home)

        # OrderDesk's board, which stays on top.
        board = xdesk.open_by_keys(desk, ("alt+t", "1"), BOARD)
        desk.settle(board)

        # CallDesk from OrderDesk's menu while the board is up: its call log
        # comes up above the board with the keys and stays there; its small
        # stay-on-top bar does not take them when it appears.
        call_log, calldesk_pid = call_walk.start_calldesk(desk)
        desk.wait_active(CALL_LOG, 5)
        xdesk.check_above(desk, call_log, board, "CallDesk's call log")
        shot("call-log-above-board")

        # The board's settings window.
        desk.activate(board)
        desk.wait_active(BOARD)
        desk.click(board, *xdesk.board_settings_button(desk, board))
        settings = desk.wait_active(SETTINGS)
        if desk.pid(settings) != orderdesk.pid:
            raise xdesk.WalkFailed("the settings window is not OrderDesk's")
        xdesk.check_whole(desk, settings, "the settings window")
        shot("settings")

        history_before = history_lines(home)

        # A company calls: Y opens it in CallDesk's corporate screen.
        call(COMPANY_CALLER)
        confirm = desk.wait_active(CONFIRM, 30)
        if desk.pid(confirm) != calldesk_pid:
            raise xdesk.WalkFailed("the confirmation for the company is not CallDesk's")
        desk.settle(confirm)
        desk.key("y")
        desk.wait_gone(CONFIRM)
        company = desk.wait_active(COMPANY, 30)
        if desk.pid(company) != calldesk_pid:
            raise xdesk.WalkFailed("the company screen is not CallDesk's")
        xdesk.check_whole(desk, company, "the company screen")
        xdesk.check_above(desk, company, board, "the company screen")
        desk.settle(company)
        shot("company")
        desk.key("Escape")
        desk.wait_gone(COMPANY)
        # The large display of that call goes; the next call brings it back.
        for big in desk.windows(BIG):
            desk.activate(big)
            desk.wait_active(BIG)
            desk.key("Escape")
        desk.wait_gone(BIG)
        desk.activate(desk.windows(SETTINGS)[0])
        desk.wait_active(SETTINGS)

        # The call: the confirmation has the keys, above the large display.
        call(CALLER)
        confirm = desk.wait_active(CONFIRM, 30)
        if desk.pid(confirm) != calldesk_pid:
            raise xdesk.WalkFailed("the confirmation is not CallDesk's")
        xdesk.check_whole(desk, confirm, "the auto-close confirmation")
        desk.settle(confirm)
        desk.wait_active(CONFIRM, 5)        # the large display did not take the keys
        xdesk.check_whole(desk, desk.wait_window(BIG, 30), "the large display")
        shot("confirmation")

        # Y: the caller's order window, with the keys.
        desk.key("y")
        desk.wait_gone(CONFIRM)
        order = desk.wait_active(ORDER, 30)
        if desk.pid(order) != calldesk_pid:
            raise xdesk.WalkFailed("the order window is not CallDesk's")
        xdesk.check_above(desk, order, board, "the caller's order window")
        xdesk.check_whole(desk, order, "the caller's order window")
        desk.settle(order)
        shot("caller-order")
        if not desk.windows(SETTINGS):
            raise xdesk.WalkFailed("the settings window of OrderDesk was closed")

        # One line and F12: the order is the caller's.
        order_walk.enter_line(desk, order, "A1")
        desk.key("F12")
        desk.wait_gone(ORDER)

        call_log = desk.windows(CALL_LOG)[0]
        more_calls(desk, call, home)
        check_logs(desk, call_log, shot)
        check_order(home, history_before)
    print("PASS: CallDesk's windows come up above OrderDesk's board; a company's and a customer's call take Y")


def call_rows(home):
    path = xdesk.find_table(home, "KVCIDT.DBF")
    return len(xdesk.dbf_rows(path)) if path else 0


def more_calls(desk, call, home):
    """MORE_CALLS calls of numbers nobody has, one after the other, each
    answered while the worker types in OrderDesk's settings window. A call
    writes its row to the log and then brings the large display up, which
    alone takes the keys: a call is through once its row is in the log and
    the large display has the keys, and no call takes them after the walk
    has gone on."""
    rows = call_rows(home)
    settings = desk.windows(SETTINGS)[0]
    for n in range(MORE_CALLS):
        desk.activate(settings)
        desk.wait_active(SETTINGS)
        call("02555%05d" % n)
        rows += 1
        xdesk.wait_for("call %d in the log" % (n + 1), lambda: call_rows(home) >= rows, 30)
        desk.wait_active(BIG, 30)


def selected_rows(desk, wid):
    """The bands of the window drawn in one strong colour across at least
    half its width other than the window's own colour: the selected row of
    its grid, as (top, bottom) in the client area."""
    image = desk.pixels(wid)
    form = image.rows[image.height - 2][2]

    def strong(p):
        return max(p) - min(p) > 60 and p != form
    colours = {}
    for y in image.lines_where(strong, 0.5):
        row = image.rows[y]
        colour = max(set(row), key=row.count)
        colours.setdefault(colour, []).append(y)
    return [band for ys in colours.values() for band in xdesk.bands(ys) if band[1] - band[0] >= 8], image.height


def check_newest_in_view(desk, wid, what):
    """The log's selected row, its newest call, stands in the lower half of
    the window: the grid opened at its end, not at its oldest rows."""
    def shown():
        rows, height = selected_rows(desk, wid)
        return (rows, height) if len(rows) == 1 and rows[0][0] > height // 2 else None
    try:
        xdesk.wait_for(what + " with its newest call in view", shown, 15)
    except xdesk.WalkFailed:
        rows, height = selected_rows(desk, wid)
        raise xdesk.WalkFailed("%s shows its selected rows at %r in a client %d high, not one in the lower half"
                               % (what, rows, height))


def check_totals_row(desk, wid):
    """A line of red figures across the statistics grid: the totals row
    (the year and the busiest day are single red cells)."""
    def red(p):
        return p[0] > 150 and p[1] < 100 and p[2] < 100

    def across():
        image = desk.pixels(wid)
        for y, row in enumerate(image.rows):
            xs = [x for x, p in enumerate(row) if red(p)]
            if xs and xs[-1] - xs[0] > 0.6 * image.width and y < image.height - 1:
                return True
        return False
    xdesk.wait_for("the statistics' totals row in view", across, 15)


def open_from_log_menu(desk, call_log, item, title):
    """The grid menu of the call log by the Menu key, then its item: the
    window `title` that opens with the keys (another than the call log).
    A call's notice leaves the cursor in the memo, so a click on the
    selected row first puts it in the grid."""
    for _ in range(5):
        desk.activate(call_log)
        desk.wait_active(CALL_LOG)
        rows, _ = selected_rows(desk, call_log)
        if rows:
            desk.click(call_log, desk.client(call_log)[2] // 4, (rows[0][0] + rows[0][1]) // 2)
        desk.key("Menu")
        desk.key(item)
        try:
            return xdesk.wait_for("the window '%s'" % title,
                                  lambda: next((w for w in [desk.active_window()]
                                                if w and w != call_log and title in desk.title(w)), None), 10)
        except xdesk.WalkFailed:
            desk.key("Escape")
    raise xdesk.WalkFailed("the call log's menu item %s did not open '%s'" % (item, title))


def check_logs(desk, call_log, shot):
    """With OrderDesk's settings window (Esc) and board (which stays on top;
    Alt+F4) and the large display (Esc) closed, the call log has followed to
    the newest call; the full log and the statistics open whole, the newest
    call and the totals row in view."""
    desk.activate(desk.windows(SETTINGS)[0])
    desk.wait_active(SETTINGS)
    desk.key("Escape")
    desk.wait_gone(SETTINGS)
    desk.wait_active(BOARD)
    desk.key("alt+F4")
    desk.wait_gone(BOARD)
    big = desk.wait_window(BIG)
    desk.activate(big)
    desk.wait_active(BIG)
    desk.key("Escape")
    desk.wait_gone(BIG)
    desk.activate(call_log)
    desk.wait_active(CALL_LOG)
    check_newest_in_view(desk, call_log, "the call log")
    full = open_from_log_menu(desk, call_log, "3", CALL_LOG)
    xdesk.check_whole(desk, full, "the full call log")
    desk.settle(full)
    check_newest_in_view(desk, full, "the full call log")
    shot("full-log")
    desk.key("Escape")
    xdesk.wait_for("the full log to close", lambda: full not in desk.windows(CALL_LOG), 15)
    statistics = open_from_log_menu(desk, call_log, "5", STATISTICS)
    xdesk.check_whole(desk, statistics, "the statistics window")
    desk.settle(statistics)
    check_totals_row(desk, statistics)
    shot("statistics")
    desk.key("Escape")
    desk.wait_gone(STATISTICS)


def history_lines(home):
    """Today's lines of the history as (customer, code) pairs."""
    today = datetime.date.today().strftime("%Y.%m.%d")
    rows = xdesk.dbf_rows(xdesk.find_table(home, "DQH.DBF"))
    return sorted((str(r.get("DQH02", "")).strip(), r["DQH04"]) for r in rows if r.get("DQH01") == today)


def check_order(home, history_before):
    """Today's table holds one order, of the customer whose number called;
    the history gained its one line A1."""
    today = datetime.date.today()
    day = xdesk.find_table(home, "P%02d%02d%02d.DBF" % (today.year % 100, today.month, today.day))
    if not day:
        raise xdesk.WalkFailed("no table of today's orders")
    orders = list(xdesk.dbf_rows(day))
    if len(orders) != 1:
        raise xdesk.WalkFailed("today's table holds %d orders, not 1" % len(orders))
    o = orders[0]
    if CALLER not in {xdesk.digits(o.get(f)) for f in ("DQD1K", "DQD1L")}:
        shown = {k: o.get(k) for k in ("DQD01", "DQD1G", "DQD1K", "DQD1L")}
        raise xdesk.WalkFailed("the order is not the caller's: %r" % shown)
    added = list(history_lines(home))
    for line in history_before:
        added.remove(line)
    customer = str(o.get("DQD01", "")).strip()
    if added != [(customer, "A1")]:
        raise xdesk.WalkFailed("the history gained the lines %r, not A1 of customer %s" % (added, customer))


if __name__ == "__main__":
    xdesk.run(main)
