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


def write_settings(home, settings=None):
    """LOG/KVCALLER.INI [SET] takes `settings` ({key: value}), the other keys
    kept (the box's port and model); by default the auto-close confirmation
    for a known caller while other windows are open, and the large display."""
    settings = settings or {"AUTGO": "Y", "BIGON": "Y"}
    os.makedirs(os.path.join(home, "LOG"), exist_ok=True)
    path = os.path.join(home, "LOG", "KVCALLER.INI")
    lines = open(path, encoding="latin-1", newline="").read().splitlines() if os.path.exists(path) else []
    if "[SET]" not in (line.strip() for line in lines):
        lines.append("[SET]")
    kept = [line for line in lines if line.split("=", 1)[0].strip().upper() not in settings]
    at = [line.strip() for line in kept].index("[SET]")
    kept[at + 1:at + 1] = ["%s=%s" % kv for kv in settings.items()]
    with open(path, "w", encoding="latin-1", newline="\r\n") as f:
        f.write("\n".join(kept) + "\n")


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


def start_calldesk(desk, settle=True):
    """CallDesk from OrderDesk's menu (부가서비스(&Y), "3"): its call log with
    the keys; returns the call log's window and CallDesk's process id. With
    `settle` it waits until the call log has drawn itself."""
    desk.activate(desk.windows(MAIN)[0])
    desk.wait_active(MAIN)
    call_log = xdesk.open_by_keys(desk, ("alt+y", "3"), CALL_LOG, tries=1)
    pid = desk.pid(call_log)
    if xdesk.program_of(pid) != "calldesk":
        raise xdesk.WalkFailed("the call-log window is not CallDesk's")
    if settle:
        desk.settle(call_log)
    return call_log, pid
