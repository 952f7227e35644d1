"""The row picked with the mouse is the row the keys change, on a real
desktop (Xvfb 1366x768 + openbox): on the old-style partner screen and on
the quote list, another PC (taxdocs_peer) makes three rows; the first row is
highlighted by Ctrl+Home, the second row is clicked, F3, a text typed over a
field, F12. The text must land in the second row's record, and the first
and third records must stay byte for byte as they were.

usage: gui_seen_row_screens.py BUILD_DIR [SHOTS_DIR]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tax", "tests"))
import xdesk  # noqa: E402
from gui_tax_list import peer  # noqa: E402  (another PC: taxdocs_peer)

PARTNERS = " 세금계산서/거래명세서 (업체정보)"
QUOTES = " 견적서 문서관리"  # the list and its entry window alike


def records(home, table, key):
    """{key as stored, trimmed: every field of the live row} of a table."""
    path = xdesk.find_table(home, table)
    if not path:
        raise xdesk.WalkFailed("no %s on the data root" % table)
    return {str(r[key]).strip(): dict(r) for r in xdesk.dbf_rows(path)}


def highlighted_band(desk, wid):
    """The topmost band of lines the selection colour fills across much of
    the window: the highlighted row of the upper grid."""
    image = desk.pixels(wid)

    def selection(p):
        r, g, b = p
        return b > 150 and b - r > 60 and max(p) - min(p) > 80

    found = [band for band in xdesk.bands(image.lines_where(selection, 0.4)) if band[1] - band[0] >= 8]
    if not found:
        raise xdesk.WalkFailed("no highlighted row on '%s'" % desk.title(wid))
    return found[0]


def pick_second_row_by_mouse(desk, wid, shot):
    """Row 1 highlighted by Ctrl+Home, row 2 found by Down, back to row 1,
    then row 2 clicked."""
    desk.key("ctrl+Home")
    desk.settle(wid)
    first = highlighted_band(desk, wid)
    desk.key("Down")
    desk.settle(wid)
    second = highlighted_band(desk, wid)
    if second[0] <= first[1]:
        raise xdesk.WalkFailed("Down did not move the highlight down: %r then %r" % (first, second))
    desk.key("ctrl+Home")
    desk.settle(wid)
    if highlighted_band(desk, wid) != first:
        raise xdesk.WalkFailed("Ctrl+Home did not go back to the first row")
    _x, _y, w, _h = desk.client(wid)
    desk.click(wid, w // 3, (second[0] + second[1]) // 2)
    desk.settle(wid)
    if highlighted_band(desk, wid) != second:
        raise xdesk.WalkFailed("the click did not highlight the second row")
    desk.shot(shot)


def check_only(before, after, changed_key, typed, what):
    """Only the record of `changed_key` changed, and it holds `typed`."""
    for key, row in before.items():
        now = after.get(key)
        if key == changed_key:
            if not now or not any(typed in str(v) for v in now.values()):
                raise xdesk.WalkFailed("%s %s does not hold %r: %r" % (what, key, typed, now))
        elif now != row:
            raise xdesk.WalkFailed("%s %s changed: %r -> %r" % (what, key, row, now))


def main():
    with xdesk.orderdesk_walk("orderdesk-gui-seen-row-") as (build, home, desk):
        # The old-style partner screen: partners 1, 2 and 3 in number order.
        peer(build, home, "partners", "3", "P")
        before = records(home, "EJDOC.DBF", "EJDOC01")
        screen = xdesk.open_by_keys(desk, ("alt+w", "4"), PARTNERS)
        desk.settle(screen)
        pick_second_row_by_mouse(desk, screen, "partner_second_row_clicked")
        # F3, from the number to the company, typed over, F12.
        desk.key("F3")
        desk.settle(screen)
        desk.key("Tab")
        desk.key("ctrl+a")
        desk.type("CLICKED")
        desk.key("F12")
        desk.settle(screen)
        xdesk.wait_for("the partner saved",
                       lambda: any("CLICKED" in str(r.get("EJDOC03"))
                                   for r in records(home, "EJDOC.DBF", "EJDOC01").values()), timeout=15)
        check_only(before, records(home, "EJDOC.DBF", "EJDOC01"), "2", "CLICKED", "partner")
        if desk.active_title() != PARTNERS:
            raise xdesk.WalkFailed("a message came up: %r" % desk.active_title())
        desk.key("Escape")
        desk.wait_gone(PARTNERS)

        # The quote list: quotes 1, 2 and 3 in number order.
        peer(build, home, "quotes", "3", "Q")
        before = records(home, "KVGJ.DBF", "KVGJ01")
        screen = xdesk.open_by_keys(desk, ("alt+w", "3"), QUOTES)
        desk.settle(screen)
        pick_second_row_by_mouse(desk, screen, "quote_second_row_clicked")
        # F3 opens the quote; from the date to the next field, typed over, F12.
        desk.key("F3")
        item = xdesk.wait_for("the quote's entry window",
                              lambda: (lambda w: w if w and w != screen else None)(desk.active_window()), 30)
        desk.settle(item)
        desk.key("Tab")
        desk.key("ctrl+a")
        desk.type("PICKED")
        desk.settle(item)
        desk.shot("quote_second_row_typed")
        desk.key("F12")
        xdesk.wait_for("the list back", lambda: desk.active_window() == screen, 30)
        xdesk.wait_for("the quote saved",
                       lambda: any(any("PICKED" in str(v) for v in r.values())
                                   for r in records(home, "KVGJ.DBF", "KVGJ01").values()), timeout=15)
        check_only(before, records(home, "KVGJ.DBF", "KVGJ01"), "2", "PICKED", "quote")
        desk.key("Escape")
        desk.wait_gone(QUOTES)
    print("PASS: the row clicked on the partner screen and the quote list is the row F3 changes")


if __name__ == "__main__":
    xdesk.run(main)
