"""Steps the call walks share: CallDesk's window titles, the demo callers,
its settings for a busy counter and the stand-in caller-ID box (cidsim)."""

import os
import subprocess

import xdesk

MAIN = " 주문배달"               # OrderDesk's main window
CALL_LOG = " CID 수신내역"
CONFIRM = " 자동닫기-확인"
BIG = " 마우스 우측버튼을 클릭하면 글씨크기를 변경할 수 있습니다"   # the large display
COMPANY = " 업체 자료관리"        # CallDesk's corporate screen
CALLER = "01011112222"           # a customer of the demo data
COMPANY_CALLER = "01022223333"   # the contact of the demo company 가나상사


def write_settings(home):
    """LOG/KVCALLER.INI [SET]: the auto-close confirmation for a known
    caller while other windows are open, and the large display."""
    os.makedirs(os.path.join(home, "LOG"), exist_ok=True)
    with open(os.path.join(home, "LOG", "KVCALLER.INI"), "w", newline="\r\n") as f:
        f.write("[SET]\nAUTGO=Y\nBIGON=Y\n")


def start_box(desk, build, home):
    """The stand-in caller-ID box on a pty, mapped to COM1 before CallDesk
    opens its ports (its first output line is the pty's path); returns
    call(number), which rings line 1 with the number."""
    box = desk.start([os.path.join(build, "tools", "cidsim"), "--model", "7", "--map", "COM1"],
                     "cidsim", stdin=subprocess.PIPE, ORDERDESK_HOME=home)
    box_out = os.path.join(home, "cidsim.out")
    xdesk.wait_for("cidsim's pty", lambda: os.path.exists(box_out) and "/dev/pts/" in open(box_out).read(), 30)

    def call(number):
        box.stdin.write(("call 1 %s\n" % number).encode())
        box.stdin.flush()
    return call


def start_calldesk(desk):
    """CallDesk from OrderDesk's menu (부가서비스(&Y), "3"): its call log with
    the keys; returns the call log's window and CallDesk's process id."""
    desk.activate(desk.windows(MAIN)[0])
    desk.wait_active(MAIN)
    call_log = xdesk.open_by_keys(desk, ("alt+y", "3"), CALL_LOG, tries=1)
    pid = desk.pid(call_log)
    if xdesk.program_of(pid) != "calldesk":
        raise xdesk.WalkFailed("the call-log window is not CallDesk's")
    desk.settle(call_log)
    return call_log, pid
