"""The yearly planner's day on a real desktop (Xvfb 1366x768 + openbox), by
keys, with another PC deleting the day while a slot is typed.

일정/금전관리(&X), "&1. 일정계획관리"; F2 and F12 in " 날짜추가" add today;
a click into the first time box (no key leaves the grid), Home, "1000", Tab: the slot is written as 10:00
and the keys go to its text box; "walk" typed there. Another PC deletes the
day (planner_peer day-delete, its "일자삭제[F4]"); Tab leaves the text box,
which writes the slots: the planner says the day was deleted elsewhere and
asks whether to save the typing as a new day. N: the year table stays byte
for byte as the other PC left it and the box keeps "walk"; the next box
left asks again, Y: today is a live day again holding 10:00 "walk", and
the deleted row stays deleted.

usage: gui_year_day.py BUILD_DIR [SHOTS_DIR]
"""

import datetime
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport"))
import xdesk  # noqa: E402

PLANNER = " 일정계획관리"
DATE_ADD = " 날짜추가"
CONFIRM = " 확인"


def year_table(home, year):
    for folder in (os.path.join(home, "TIME"), os.path.join(home, "DATA", "TIME")):
        path = os.path.join(folder, "KV%d.DBF" % year)
        if os.path.exists(path):
            return path
    return None


def days(home, date):
    """(H01, T01) of every live row of `date` in its year table."""
    path = year_table(home, int(date[:4]))
    if not path:
        return []
    return [(str(r["H01"]).strip(), str(r["T01"]).strip()) for r in xdesk.dbf_rows(path)
            if str(r["DATE"]).strip() == date]


def year_bytes(home, year):
    """The year table and its memo file, as stored."""
    path = year_table(home, year)
    out = []
    for p in (path, path[:-4] + ".SMT"):
        if os.path.exists(p):
            with open(p, "rb") as f:
                out.append(f.read())
    return out


def first_time_box(desk, screen):
    """Where the planner's first time box is, in window coordinates: the
    slots stand in the right two fifths of the window, the first row below
    the year buttons and the day's label."""
    width = desk.client(screen)[2]
    return (int(width * 0.655), 82)


def main():
    today = datetime.date.today()
    date = today.strftime("%Y.%m.%d")
    with xdesk.orderdesk_walk("orderdesk-gui-yearday-") as (build, home, desk):
        screen = xdesk.open_by_keys(desk, ("alt+x", "1"), PLANNER)
        desk.settle(screen)

        # F2, today as proposed, F12: the day's row.
        desk.key("F2")
        desk.wait_active(DATE_ADD)
        desk.key("F12")
        desk.wait_active(PLANNER)
        xdesk.wait_for("today's row", lambda: len(days(home, date)) == 1, timeout=15)
        desk.settle(screen)

        # The screen has no key that leaves its grid (Tab moves between the
        # grid's cells): a click into the first time box, as the clerk
        # does; from there on keys only. Leaving the box writes the slots.
        desk.click(screen, *first_time_box(desk, screen))
        desk.key("Home")
        desk.type("1000")
        desk.key("Tab")
        xdesk.wait_for("slot 1 written", lambda: days(home, date) == [("10:00", "")], timeout=15)
        desk.type("walk")
        desk.settle(screen)
        desk.shot("year_day_typed")

        # Another PC deletes the day; Tab leaves the text box.
        env = dict(os.environ, ORDERDESK_HOME=home, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([os.path.join(build, "planner", "planner_peer"), "day-delete", date], env=env,
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise xdesk.WalkFailed("planner_peer ended with %d: %s" % (done.returncode, done.stderr))
        before = year_bytes(home, today.year)
        desk.key("Tab")
        desk.wait_active(CONFIRM)
        desk.shot("year_day_deleted_elsewhere")
        desk.key("n")
        desk.wait_active(PLANNER)
        desk.settle(screen)
        if year_bytes(home, today.year) != before:
            raise xdesk.WalkFailed("the year table changed after the refusal")
        if days(home, date):
            raise xdesk.WalkFailed("today came back without being asked: %r" % days(home, date))

        # The next box left asks again; Y adds the day again with the slot.
        desk.key("shift+Tab")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_active(PLANNER)
        xdesk.wait_for("today again with the typed slot", lambda: days(home, date) == [("10:00", "walk")], timeout=15)
        desk.settle(screen)
        desk.shot("year_day_saved_as_new")
        desk.key("Escape")
        desk.wait_gone(PLANNER)
    print("PASS: a planner day another PC deleted is never written into; the typed slot is kept, then saved as a new day")


if __name__ == "__main__":
    xdesk.run(main)
