"""The old-style partner screen on a real desktop (Xvfb 1366x768 + openbox):
F2, the number typed by keys into the field that has them, Tab, the company,
F12. The partner table must hold the row under the number typed, padded to
its width; a second partner is typed after the keys went to the company and
back to the number.

usage: gui_oldstyle_partner.py BUILD_DIR [SHOTS_DIR]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
import xdesk  # noqa: E402

MAIN = " 주문배달"
PARTNERS = " 세금계산서/거래명세서 (업체정보)"


def partners(home):
    """(EJDOC01 as stored, EJDOC03) of every live row of EJDOC.DBF."""
    path = xdesk.find_table(home, "EJDOC.DBF")
    if not path:
        return []
    return [(str(r["EJDOC01"]), str(r["EJDOC03"]).strip()) for r in xdesk.dbf_rows(path)]


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-oldstyle-")

    def shot(name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            desk.screenshot(os.path.join(shots, name + ".png"))

    with xdesk.Desktop(home) as desk:
        desk.start([os.path.join(build, "orderdesk", "orderdesk"), "--demo"], "orderdesk", ORDERDESK_HOME=home)
        desk.wait_active(MAIN, 90)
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
        shot("partner_typed")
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
        shot("partner_saved")
        added = [p for p in partners(home) if p not in before]
        if sorted(added) != [("        71", "ABC"), ("        72", "DEF")]:
            raise xdesk.WalkFailed("the partner table gained %r" % added)
        if desk.active_title() != PARTNERS:
            raise xdesk.WalkFailed("a message came up: %r" % desk.active_title())
        desk.key("Escape")
        desk.wait_gone(PARTNERS)
    print("PASS: the old-style partner number takes typed digits")


if __name__ == "__main__":
    xdesk.run(main)
