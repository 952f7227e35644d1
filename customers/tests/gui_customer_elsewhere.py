"""The customer screen by keys on a real desktop (Xvfb 1366x768 + openbox)
while another PC changes what the screen shows besides its text fields.

The customer screen (고객관리(&U), "&1. 고객 자료관리") on the demo data; F3,
the name typed over. Another PC's customer screen (customers_peer) turns
the customer's SMS consent off and saves its memo. F12: the screen asks
whether to write over the change, naming 문자발송 and 메모; N, then N to
loading it again: the screen keeps the typed name, and DQM.DBF and the memo
file are byte for byte as the other PC left them. F12 again, Y: the typed
name is saved.

usage: gui_customer_elsewhere.py BUILD_DIR [SHOTS_DIR]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import xdesk  # noqa: E402

GUEST = " 고객자료관리"
CONFIRM = " 확인"
TYPED = "WALKNAME"
ASKED = "다른 컴퓨터에서 바뀐 고객 "
NAMED = "(문자발송, 메모)."


def customers(home):
    """{number: row} of the live customers in DQM.DBF."""
    return {str(r["KVM05"]).strip(): dict(r) for r in xdesk.dbf_rows(xdesk.find_table(home, "DQM.DBF"))}


def file_bytes(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def memo_files(home):
    """{name: bytes} of the customers' memo files."""
    folder = os.path.join(home, "MEMO")
    if not os.path.isdir(folder):
        return {}
    return {n: file_bytes(os.path.join(folder, n)) for n in sorted(os.listdir(folder)) if n.upper().startswith("DQM-")}


def main():
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    xdesk.skip_unless_programs()
    home = xdesk.scratch("orderdesk-gui-customer-elsewhere-")
    with xdesk.Desktop(home, shots) as desk:
        told = xdesk.start_told(desk, build, home)
        screen = xdesk.open_by_keys(desk, ("alt+u", "1"), GUEST)
        desk.settle(screen)

        # F3, the name typed over.
        desk.key("F3")
        desk.settle(screen)
        desk.key("ctrl+a")
        desk.type(TYPED)
        desk.settle(screen)
        desk.shot("customer_typed")

        # Another PC's customer screen: the SMS consent off and a memo saved,
        # for every customer (whichever the screen shows).
        env = dict(os.environ, ORDERDESK_HOME=home, QT_QPA_PLATFORM="offscreen")
        peer = os.path.join(build, "customers", "customers_peer")
        for number in customers(home):
            for args in (["set", number, "KVM49", "0"], ["memo", number, "다른 컴퓨터의 메모"]):
                done = subprocess.run([peer] + args, env=env, capture_output=True, text=True, timeout=120)
                if done.returncode != 0:
                    raise xdesk.WalkFailed("customers_peer %s ended with %d: %s" % (args, done.returncode, done.stderr))
        dqm = xdesk.find_table(home, "DQM.DBF")
        before, memos = file_bytes(dqm), memo_files(home)
        if not memos:
            raise xdesk.WalkFailed("the peer saved no memo file")

        # F12: asked, naming the check box and the memo; N, N.
        desk.key("F12")
        desk.wait_active(CONFIRM)
        lines = xdesk.wait_for("the question in the trace", told, 15)
        if not (lines[-1].startswith(ASKED) and NAMED in lines[-1]):
            raise xdesk.WalkFailed("asked %r, not about %s" % (lines[-1], NAMED))
        desk.shot("customer_asked")
        desk.key("n")
        xdesk.wait_for("the question whether to load it again", lambda: len(told()) == 2, 15)
        desk.wait_active(CONFIRM)
        desk.key("n")
        desk.wait_active(GUEST)
        desk.settle(screen)
        if file_bytes(dqm) != before:
            raise xdesk.WalkFailed("DQM.DBF changed after the refusal")
        if memo_files(home) != memos:
            raise xdesk.WalkFailed("a memo file changed after the refusal")
        if any(TYPED in str(r.get("KVM01")) for r in customers(home).values()):
            raise xdesk.WalkFailed("the typed name was saved after the refusal")

        # F12 again, Y: written over, the typed name saved.
        desk.key("F12")
        desk.wait_active(CONFIRM)
        desk.key("y")
        desk.wait_active(GUEST)
        xdesk.wait_for("the typed name saved",
                       lambda: any(TYPED in str(r.get("KVM01")) for r in customers(home).values()), 15)
        desk.shot("customer_saved")
        desk.key("Escape")
        desk.wait_gone(GUEST)
    print("PASS: the customer screen asks before writing over another PC's check box and memo")


if __name__ == "__main__":
    xdesk.run(main)
