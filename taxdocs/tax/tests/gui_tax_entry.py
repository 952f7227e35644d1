"""The tax-document entry window on a real desktop (Xvfb 1366x768 + openbox)
while another PC (taxdocs_peer) deletes the document it shows.

Ten documents; the list highlights the fifth; F3 opens it; a new company
name is typed; the other PC deletes the document; F12. The window says the
document was deleted elsewhere and asks whether to save the typed contents
as a new one: N leaves the window open and the table byte for byte as the
other PC left it; F12 again and Y saves a new live document of that number
holding the typed name, the deleted one untouched.

usage: gui_tax_entry.py BUILD_DIR [SHOTS_DIR]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
import xdesk  # noqa: E402
from gui_tax_list import peer  # noqa: E402  (another PC: taxdocs_peer)

LIST = " 세금계산서/거래명세서 관리"
ENTRY = " 거래내역"
CONFIRM = " 확인"
TYPED = "NEWNAME"


def documents(home):
    """(number, company, deleted) of every row of KVTAX.DBF, in record order."""
    path = xdesk.find_table(home, "KVTAX.DBF")
    if not path:
        raise xdesk.WalkFailed("no KVTAX.DBF on the data root")
    from dbfread import DBF
    table = DBF(path, encoding="cp949", char_decode_errors="replace", ignore_missing_memofile=True, load=True)
    rows = [(str(r["KVTAX01"]).strip(), str(r["KVTAX05"]).strip(), False) for r in table.records]
    rows += [(str(r["KVTAX01"]).strip(), str(r["KVTAX05"]).strip(), True) for r in table.deleted]
    return rows


def table_bytes(home):
    with open(xdesk.find_table(home, "KVTAX.DBF"), "rb") as f:
        return f.read()


def main():
    with xdesk.orderdesk_walk("orderdesk-gui-taxentry-") as (build, home, desk):
        peer(build, home, "new", "10", "G")
        live = [n for n, _, gone in documents(home) if not gone]
        if len(live) != 10:
            raise xdesk.WalkFailed("the data root holds %d documents, not 10" % len(live))
        target = live[4]

        # 업체관리(&W), "&5. ...": the list on its last row; five rows up.
        tax = xdesk.open_by_keys(desk, ("alt+w", "5"), LIST)
        desk.settle(tax)
        for _ in range(5):
            desk.key("Up")
        desk.settle(tax)

        # F3: the entry window on that document; Tab from the number to the
        # company name, typed over.
        desk.key("F3")
        entry = desk.wait_active(ENTRY)
        desk.settle(entry)
        for _ in range(5):
            desk.key("Tab")
        desk.key("ctrl+a")
        desk.type(TYPED)
        desk.settle(entry)
        desk.shot("typed")

        # Another PC deletes the document, then F12.
        peer(build, home, "edit", "tax", target, "delete")
        before = table_bytes(home)
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.shot("refused")
        desk.key("n")
        desk.wait_active(ENTRY)
        desk.settle(entry)
        if table_bytes(home) != before:
            raise xdesk.WalkFailed("KVTAX.DBF changed after the refusal")
        rows = documents(home)
        if any(c == TYPED for _, c, _ in rows):
            raise xdesk.WalkFailed("the typed name reached the table: %r" % rows)

        # F12 again, Y: the typed contents become a new live document.
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_gone(ENTRY)
        desk.wait_active(LIST)
        desk.settle(tax)
        desk.shot("saved-as-new")
        rows = documents(home)
        saved = [(n, gone) for n, c, gone in rows if c == TYPED]
        if saved != [(target, False)]:
            raise xdesk.WalkFailed("rows holding the typed name: %r (the document was %s)" % (saved, target))
        if not any(n == target and gone and c != TYPED for n, c, gone in rows):
            raise xdesk.WalkFailed("the deleted document was written into: %r" % rows)
        desk.key("Escape")
        desk.wait_gone(LIST)
    print("PASS: the tax-document entry never saves into a document another PC deleted")


if __name__ == "__main__":
    xdesk.run(main)
