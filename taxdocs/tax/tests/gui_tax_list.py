"""The tax-document list on a real desktop (Xvfb 1366x768 + openbox) while
another PC (taxdocs_peer) adds documents on the same data root.

Ten documents, the list open on the last; the other PC adds three; F5 finds
the newest; the pop-up's "&3. 현재위치삭제" and Y delete it. The tables must
show that document deleted and the ten untouched; then Space marks the row
the list highlights now, and the one row marked in the table must be the
row that follows the deleted one in the list (the last live one).

usage: gui_tax_list.py BUILD_DIR [SHOTS_DIR]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
import xdesk  # noqa: E402

LIST = " 세금계산서/거래명세서 관리"
SEEK = " 빠른검색"
CONFIRM = " 확인"


def peer(build, home, *args):
    """Another PC: taxdocs_peer on the same program folder, run to its end."""
    exe = os.path.join(build, "taxdocs", "taxdocs_peer")
    env = dict(os.environ, ORDERDESK_HOME=home, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([exe] + list(args), env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise xdesk.WalkFailed("taxdocs_peer %s ended with %d: %s" % (" ".join(args), done.returncode, done.stderr))


def documents(home):
    """(number, deleted, mark) of every row of KVTAX.DBF, in record order."""
    path = xdesk.find_table(home, "KVTAX.DBF")
    if not path:
        raise xdesk.WalkFailed("no KVTAX.DBF on the data root")
    from dbfread import DBF
    table = DBF(path, encoding="cp949", char_decode_errors="replace", ignore_missing_memofile=True,
                load=True)
    rows = [(str(r["KVTAX01"]).strip(), False, str(r.get("KVTAX99") or "").strip()) for r in table.records]
    gone = [(str(r["KVTAX01"]).strip(), True, str(r.get("KVTAX99") or "").strip()) for r in table.deleted]
    return rows, gone


def main():
    with xdesk.orderdesk_walk("orderdesk-gui-tax-") as (build, home, desk):
        peer(build, home, "new", "10", "G")
        live, _ = documents(home)
        if len(live) != 10:
            raise xdesk.WalkFailed("the data root holds %d documents, not 10" % len(live))
        shown_first = live[-1][0]

        # 업체관리(&W), "&5. 새로운 세금계산서/거래명세서": the list on its last row.
        tax = xdesk.open_by_keys(desk, ("alt+w", "5"), LIST)
        xdesk.check_whole(desk, tax, "the tax-document list")
        desk.settle(tax)
        desk.shot("list")

        # Another PC adds three documents; F5 finds the newest.
        peer(build, home, "new", "3", "P")
        live, _ = documents(home)
        newest = live[-1][0]
        desk.key("F5")
        desk.wait_active(SEEK)
        desk.type(newest)
        desk.key("Return")
        desk.wait_gone(SEEK)
        desk.wait_active(LIST)
        desk.settle(tax)
        desk.shot("found")

        # The pop-up (the menu key on the grid), "&3. 현재위치삭제", Y.
        desk.key("Menu")
        desk.key("3")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_active(LIST)
        desk.settle(tax)
        desk.shot("deleted")

        live, gone = documents(home)
        if [n for n, _, _ in gone] != [newest]:
            raise xdesk.WalkFailed("deleted: %r; the list highlighted %s" % ([n for n, _, _ in gone], newest))
        if shown_first not in [n for n, _, _ in live]:
            raise xdesk.WalkFailed("%s, highlighted before the search, is gone" % shown_first)

        # Space marks the row the list highlights now: the last live one.
        marks = {n: m for n, _, m in live}
        desk.key("space")
        desk.settle(tax)

        def marked():
            now, _ = documents(home)
            return [n for n, _, m in now if m and m != marks.get(n)]
        rows = xdesk.wait_for("a row marked", marked, timeout=15)
        if rows != [live[-1][0]]:
            raise xdesk.WalkFailed("Space marked %r; the row after the delete is %s" % (rows, live[-1][0]))
        desk.key("Escape")
        desk.wait_gone(LIST)
    print("PASS: the tax-document list acts on the row it highlights")


if __name__ == "__main__":
    xdesk.run(main)
