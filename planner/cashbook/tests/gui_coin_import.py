"""The cash book's Excel import by keys on a real desktop (Xvfb 1366x768 +
openbox), with a sheet whose third data row holds an amount no field takes.

The month holds three entries another PC saved (planner_peer). The sheet,
made by LibreOffice as a clerk's Excel would make it, has the amounts
1,000 / 2,000 / 99,999,999,999 / 3,000. 일정/금전관리(&X), "&3. 금 전 관 리",
the grid's pop-up (the menu key), "&2. 엑셀을 붙여넣기", the file typed into
the file dialog, F12, F12 for the preselected "skip": the clerk must be told
in Korean which row and which column stop the sheet, and the month must
hold exactly the three entries it held before.

usage: gui_coin_import.py BUILD_DIR [SHOTS_DIR]
"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
import fods_sheets as fods  # noqa: E402
import xdesk  # noqa: E402

COIN = " 금전관리"
IMPORT = " XLS 관리"
CHOICE = " 엑셀자료저장"
MESSAGE = " 확인"

REFUSAL = ("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다.\\r다음 행을 고친 뒤 다시 저장하십시오.\\r\\r"
           "4행 '지 출' 칸: 9자리를 넘는 숫자입니다 (99999999999)")


def make_sheet(path):
    """The sheet as LibreOffice writes it ("MS Excel 97"): a heading row and
    four entries, the third with an amount of eleven digits."""
    if shutil.which("soffice") is None:
        reason = "the walk needs soffice (Debian: libreoffice-calc-nogui)"
        if os.environ.get("ORDERDESK_REQUIRE_TOOLS") == "1":
            raise xdesk.WalkFailed(reason)
        print("SKIP: " + reason, flush=True)
        sys.exit(xdesk.SKIP_CODE)

    rows = [["일자", "적요", "비고", "지출", "수입", "잔액", "부가세", "기타사항", "메모장"]]
    for day, what, amount in ((1, "식자재", 1000), (2, "가스비", 2000), (3, "임대료", 99999999999),
                              (4, "전기료", 3000)):
        rows.append([day, what, "시장", amount, 0, 0, 0])
    work = tempfile.mkdtemp(prefix="orderdesk-gui-sheet-")
    try:
        fods.make(work, {"COIN": rows})
        shutil.move(os.path.join(work, "COIN.xls"), path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def month_rows(home, yyyymm):
    """(day, description, expense, deleted) of every record of the month, in record order."""
    folder = os.path.join(home, "COIN")
    name = "DB%s.DBF" % yyyymm
    path = None
    if os.path.isdir(folder):
        path = next((os.path.join(folder, e) for e in os.listdir(folder) if e.upper() == name), None)
    if not path:
        raise xdesk.WalkFailed("no %s in the data root's COIN folder" % name)
    from dbfread import DBF
    table = DBF(path, encoding="cp949", char_decode_errors="replace", ignore_missing_memofile=True, load=True)
    live = [(str(r["KVB01"]).strip(), str(r["KVB02"]).strip(), r["KVB12"], False) for r in table.records]
    gone = [(str(r["KVB01"]).strip(), str(r["KVB02"]).strip(), r["KVB12"], True) for r in table.deleted]
    return live + gone


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-coin-")
    sheet = os.path.join(home, "COIN.XLS")
    make_sheet(sheet)
    yyyymm = datetime.date.today().strftime("%Y%m")

    def shot(name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            desk.screenshot(os.path.join(shots, name + ".png"))

    with xdesk.Desktop(home) as desk:
        told = xdesk.start_told(desk, build, home)
        # Another PC saves three entries into this month.
        env = dict(os.environ, ORDERDESK_HOME=home, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([os.path.join(build, "planner", "planner_peer"), "coin", yyyymm, "3", "7"], env=env,
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise xdesk.WalkFailed("planner_peer ended with %d: %s" % (done.returncode, done.stderr))
        before = month_rows(home, yyyymm)
        if len([r for r in before if not r[3]]) != 3:
            raise xdesk.WalkFailed("the month holds %r, not three entries" % (before,))

        # 일정/금전관리(&X), "&3. 금 전 관 리(Coin)"; the grid has the keys.
        coin = xdesk.open_by_keys(desk, ("alt+x", "3"), COIN)
        xdesk.check_whole(desk, coin, "the cash book")
        desk.settle(coin)
        shot("cashbook")

        # The grid's pop-up, "&2. 엑셀을 붙여넣기": the import screen opens its
        # file dialog (same title) at once.
        desk.key("Menu")
        desk.key("2")
        xdesk.wait_for("the import screen and its file dialog", lambda: len(desk.windows(IMPORT)) == 2, 30)
        dialog = desk.wait_active(IMPORT)
        desk.settle(dialog)
        desk.type(sheet)
        desk.key("Return")
        xdesk.wait_for("the file dialog to close", lambda: len(desk.windows(IMPORT)) == 1, 30)
        screen = desk.wait_active(IMPORT)
        desk.settle(screen)
        shot("sheet")

        # 자료저장[F12]; the choice keeps "1. 중복된 자료가 있으면 건너 뜁니다": F12.
        desk.key("F12")
        desk.wait_active(CHOICE)
        desk.key("F12")
        box = desk.wait_active(MESSAGE, 60)
        desk.settle(box)
        shot("refused")
        lines = xdesk.wait_for("the message in the trace", told, 15)
        if lines != [REFUSAL]:
            raise xdesk.WalkFailed("the clerk was told %r, not %r" % (lines, REFUSAL))
        desk.key("Return")
        desk.wait_active(IMPORT)

        after = month_rows(home, yyyymm)
        if after != before:
            raise xdesk.WalkFailed("the month holds %r after the refusal; before it held %r" % (after, before))
        desk.key("Escape")
        desk.wait_active(COIN)
        desk.key("Escape")
        desk.wait_gone(COIN)
    print("PASS: the cash-book import refuses the sheet by its row and column and writes nothing")


if __name__ == "__main__":
    xdesk.run(main)
