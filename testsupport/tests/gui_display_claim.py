"""A walk's desktop is an X server of its own, also when another server takes
its display number at the same moment.

The other server (Xvfb listening on the abstract socket only, so that no
lock or socket file shows the number taken) stands for another walk's
server that has just started; the walk's Xvfb is started through a stand-in
that waits before it runs the real one, as on a busy machine where it is
slow to find the number taken. The desktop must come up on another display,
not on the other server: a mark set on that server's root window is not on
the desktop's.

usage: gui_display_claim.py
"""

import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
import xdesk  # noqa: E402

MARK = "ORDERDESK_OTHER_DESKTOP"


def free_displays():
    return [n for n in xdesk.displays()
            if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n)]


def main():
    xdesk.skip_unless_programs()
    free = free_displays()
    if len(free) < 2:
        print("SKIP: two free displays are needed among " + ", ".join(":%d" % n for n in xdesk.displays()),
              flush=True)
        sys.exit(xdesk.SKIP_CODE)
    taken = free[0]
    scratch = tempfile.mkdtemp(prefix="orderdesk-display-claim-")
    real_xvfb = shutil.which("Xvfb")
    slow = os.path.join(scratch, "bin")
    os.makedirs(slow)
    with open(os.path.join(slow, "Xvfb"), "w") as f:
        f.write("#!/bin/sh\nsleep 1\nexec '%s' \"$@\"\n" % real_xvfb)
    os.chmod(os.path.join(slow, "Xvfb"), 0o755)

    other = subprocess.Popen([real_xvfb, ":%d" % taken, "-nolock", "-nolisten", "unix", "-nolisten", "tcp",
                              "-screen", "0", "640x480x24"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        other_env = dict(os.environ, DISPLAY=":%d" % taken)

        def answers():
            return other.poll() is not None or subprocess.run(
                ["xprop", "-root", "-len", "1"], env=other_env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0
        xdesk.wait_for("the other X server on :%d" % taken, answers, 30)
        if other.poll() is not None:
            raise xdesk.WalkFailed("the other X server did not start on :%d" % taken)
        subprocess.run(["xprop", "-root", "-f", MARK, "8s", "-set", MARK, "yes"], env=other_env, check=True)

        os.environ["PATH"] = slow + os.pathsep + os.environ["PATH"]
        with xdesk.Desktop(scratch) as desk:
            marked = '= "yes"' in desk._out(["xprop", "-root", MARK])
            if desk.display == ":%d" % taken or marked:
                raise xdesk.WalkFailed("the desktop on %s is the other X server, which took :%d"
                                       % (desk.display, taken))
            print("PASS: the desktop took %s, not the display :%d another server had taken" % (desk.display, taken))
        shutil.rmtree(scratch, ignore_errors=True)
    finally:
        other.terminate()
        other.wait()


if __name__ == "__main__":
    xdesk.run(main)
