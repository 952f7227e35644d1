"""The old-style partner screen on a real desktop (Xvfb 1366x768 + openbox):
F2, the number typed by keys into the field that has them, Tab, the company,
F12. The partner table must hold the row under the number typed, padded to
its width; a second partner is typed after the keys went to the company and
back to the number. Then F3 on that partner, a new company typed over, and
another PC (taxdocs_peer) deletes the partner before F12: the screen says
so and asks whether to save the typed partner as a new one; N leaves the
entry open and EJDOC.DBF byte for byte as the other PC left it, F12 and Y
save it as a new live partner. Last, a number typed, left and come back
to takes one more digit, by keys (Shift+Tab, End) and by a click at the
field's end: the partners are stored under the numbers typed whole.

usage: gui_oldstyle_partner.py BUILD_DIR [SHOTS_DIR]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tax", "tests"))
import xdesk  # noqa: E402
from gui_tax_list import peer  # noqa: E402  (another PC: taxdocs_peer)

PARTNERS = " 세금계산서/거래명세서 (업체정보)"
CONFIRM = " 확인"


def partners(home):
    """(EJDOC01 as stored, EJDOC03) of every live row of EJDOC.DBF."""
    path = xdesk.find_table(home, "EJDOC.DBF")
    if not path:
        return []
    return [(str(r["EJDOC01"]), str(r["EJDOC03"]).strip()) for r in xdesk.dbf_rows(path)]


def yellow(image):
    """The places of the yellow of the field that has the keys (the grid
    may show yellow cells of its own)."""
    return {(x, y) for y, row in enumerate(image.rows) for x, p in enumerate(row)
            if p[0] > 240 and p[1] > 240 and p[2] < 40}


def field_come(before, after):
    """The box (left, top, right, bottom) of what is yellow in the capture
    `after` and was not in `before`: the field the keys came to."""
    come = yellow(after) - yellow(before)
    if not come:
        raise xdesk.WalkFailed("no field shows the keys")
    xs = [x for x, _ in come]
    ys = [y for _, y in come]
    return min(xs), min(ys), max(xs), max(ys)


def partner_bytes(home):
    with open(xdesk.find_table(home, "EJDOC.DBF"), "rb") as f:
        return f.read()


def main():
    with xdesk.orderdesk_walk("orderdesk-gui-oldstyle-") as (build, home, desk):
        before = partners(home)

        # 업체관리(&W), "&4. 구버전 세금계산서/거래명세서".
        screen = xdesk.open_by_keys(desk, ("alt+w", "4"), PARTNERS)
        desk.settle(screen)

        # F2, "71" into the number, Tab, the company, F12.
        desk.key("F2")
        desk.settle(screen)
        desk.type("71")
        desk.key("Tab")
        desk.type("ABC")
        desk.settle(screen)
        desk.shot("partner_typed")
        desk.key("F12")
        desk.settle(screen)
        xdesk.wait_for("the partner 71 stored",
                       lambda: ("        71", "ABC") in partners(home), timeout=15)

        # The keys leave the number and come back before it is typed.
        desk.key("F2")
        desk.settle(screen)
        desk.key("Tab")
        desk.key("shift+Tab")
        desk.type("72")
        desk.key("Tab")
        desk.type("DEF")
        desk.key("F12")
        desk.settle(screen)
        xdesk.wait_for("the partner 72 stored",
                       lambda: ("        72", "DEF") in partners(home), timeout=15)
        desk.shot("partner_saved")
        added = [p for p in partners(home) if p not in before]
        if sorted(added) != [("        71", "ABC"), ("        72", "DEF")]:
            raise xdesk.WalkFailed("the partner table gained %r" % added)
        if desk.active_title() != PARTNERS:
            raise xdesk.WalkFailed("a message came up: %r" % desk.active_title())

        # F3 on the partner just saved (the row the list highlights), Tab
        # from the number to the company, typed over; another PC deletes
        # the partner; F12.
        desk.key("F3")
        desk.settle(screen)
        desk.key("Tab")
        desk.key("ctrl+a")
        desk.type("GHI")
        desk.settle(screen)
        peer(build, home, "edit", "partner", "72", "delete")
        before = partner_bytes(home)
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.shot("partner_deleted_elsewhere")
        desk.key("n")
        desk.wait_active(PARTNERS)
        desk.settle(screen)
        if partner_bytes(home) != before:
            raise xdesk.WalkFailed("EJDOC.DBF changed after the refusal")
        if ("        72", "GHI") in partners(home):
            raise xdesk.WalkFailed("the typed partner reached the table")

        # F12 again and Y: the typed partner is saved as a new one.
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_active(PARTNERS)
        xdesk.wait_for("the typed partner saved as new",
                       lambda: ("        72", "GHI") in partners(home), timeout=15)
        desk.settle(screen)
        desk.shot("partner_saved_as_new")
        if ("        72", "DEF") in partners(home):
            raise xdesk.WalkFailed("the deleted partner came back: %r" % partners(home))

        # "3", Tab, the company, back to the number, End, "4": partner 34.
        desk.key("F2")
        desk.settle(screen)
        desk.type("3")
        desk.key("Tab")
        desk.type("JKL")
        desk.key("shift+Tab")
        desk.key("End")
        desk.type("4")
        desk.settle(screen)
        desk.key("F12")
        desk.settle(screen)
        xdesk.wait_for("the partner 34 stored", lambda: ("        34", "JKL") in partners(home), timeout=15)

        # "5", Tab, the company, a click at the number's end, "6": partner 56.
        desk.key("F2")
        desk.settle(screen)
        desk.type("5")
        desk.settle(screen)
        typed = desk.pixels(screen)
        desk.key("Tab")
        desk.type("MNO")
        desk.settle(screen)
        # The company's field shows the keys; the number's stands right
        # above it, as high as it, 3 pixels apart.
        left, top, right, bottom = field_come(typed, desk.pixels(screen))
        desk.click(screen, right - 3, (top + bottom) // 2 - (bottom - top + 1) - 3)
        desk.settle(screen)
        desk.type("6")
        desk.settle(screen)
        desk.shot("partner_number_clicked")
        desk.key("F12")
        desk.settle(screen)
        xdesk.wait_for("the partner 56 stored", lambda: ("        56", "MNO") in partners(home), timeout=15)
        for wrong in (("         3", "JKL"), ("         5", "MNO")):
            if wrong in partners(home):
                raise xdesk.WalkFailed("a partner stored without the digit added: %r" % (wrong,))
        desk.key("Escape")
        desk.wait_gone(PARTNERS)
    print("PASS: the old-style partner number takes typed digits, also on a second visit by keys or mouse, "
          "and a partner deleted elsewhere is never written into")


if __name__ == "__main__":
    xdesk.run(main)
