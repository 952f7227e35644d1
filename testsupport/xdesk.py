"""A real desktop for the GUI walks: Xvfb at 1366x768 with the openbox window
manager on a display of its own, driven by keys through xdotool.

The walks (orders/tests/gui_*.py, calldesk/tests/gui_*.py) import this
module. Every wait polls for its condition with a generous limit; nothing
sleeps a fixed time and assumes. When Xvfb, openbox or xdotool is missing
the walk ends with SKIP_CODE and says which program is missing (with
ORDERDESK_REQUIRE_TOOLS=1 it fails instead).
"""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP_CODE = 77
WIDTH, HEIGHT = 1366, 768
DISPLAYS = range(31, 40)


def displays():
    """The display numbers a walk may take: ORDERDESK_GUI_DISPLAYS ("32,36")
    when several people share the machine, else :31-:39."""
    chosen = [int(n) for n in os.environ.get("ORDERDESK_GUI_DISPLAYS", "").replace(",", " ").split() if n.isdigit()]
    return chosen or list(DISPLAYS)
PROGRAMS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xwd")


class WalkFailed(AssertionError):
    pass


def skip_unless_programs():
    """Ends the walk as skipped when a program of the desktop is missing; under
    tools/test (ORDERDESK_REQUIRE_TOOLS=1, every package installed) as failed,
    so CI cannot pass by skipping it."""
    missing = [p for p in PROGRAMS if shutil.which(p) is None]
    if missing:
        reason = ("the GUI walk needs " + ", ".join(missing) +
                  " (Debian: xvfb openbox xdotool x11-utils x11-apps)")
        if os.environ.get("ORDERDESK_REQUIRE_TOOLS") == "1":
            print("FAIL: " + reason + " (ORDERDESK_REQUIRE_TOOLS=1)", flush=True)
            sys.exit(1)
        print("SKIP: " + reason, flush=True)
        sys.exit(SKIP_CODE)


def wait_for(what, condition, timeout=30.0, step=0.05):
    """Polls `condition` until it returns a true value; fails after `timeout`."""
    end = time.monotonic() + timeout
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() > end:
            raise WalkFailed("timed out waiting for " + what)
        time.sleep(step)


class Desktop:
    """Xvfb + openbox for the lifetime of the object (a context manager)."""

    def __init__(self, log_dir, shots=None):
        self.log_dir = log_dir
        self.shots = shots  # where shot() saves its screenshots; None: nowhere
        self.procs = []
        self.display = None

    # ---- start and stop -------------------------------------------------
    def __enter__(self):
        skip_unless_programs()
        # A walk ended from outside (ctest's time-out) still ends its programs.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended from outside"))
        try:
            return self._start()
        except BaseException:
            self._stop()
            raise

    def _start(self):
        for n in displays():
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            xvfb = self._claim(n)
            if xvfb:
                self.procs.append(xvfb)
                self.display = ":%d" % n
                break
        else:
            raise WalkFailed("no free display among " + ", ".join(":%d" % n for n in displays()))
        # openbox, started again should it end before it manages the screen.
        for attempt in range(3):
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(self.log_dir, "openbox%d.log" % attempt), "w"))
            self.procs.append(wm)
            wait_for("openbox to manage the screen",
                     lambda: wm.poll() is not None or "window id" in self._out(
                         ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), 60)
            if wm.poll() is None:
                return self
        raise WalkFailed("openbox ended before it managed the screen (see openbox*.log)")

    def _claim(self, n):
        """Xvfb on display n, once it takes connections; None when another X
        server has the number. Whether a server answers on the display says
        nothing of whose it is: two walks that chose the same free number
        at once both find the winner's server answering while the loser's
        is still on its way to finding the number taken, and would share one
        desktop. So the server itself says when it is ready (-displayfd):
        it writes the number, or ends without writing it."""
        ready, ready_w = os.pipe()
        try:
            try:
                xvfb = subprocess.Popen(
                    ["Xvfb", ":%d" % n, "-displayfd", str(ready_w), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                     "-nolisten", "tcp"],
                    pass_fds=(ready_w,), stdout=subprocess.DEVNULL,
                    stderr=open(os.path.join(self.log_dir, "xvfb.log"), "a"))
            finally:
                os.close(ready_w)
            answer = b""
            end = time.monotonic() + 60
            while not answer.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([ready], [], [], left)[0]:
                    xvfb.kill()
                    xvfb.wait()
                    raise WalkFailed("Xvfb did not start on :%d (see xvfb.log)" % n)
                chunk = os.read(ready, 64)
                if not chunk:  # it ended: the number is taken
                    break
                answer += chunk
        finally:
            os.close(ready)
        if answer.strip() == str(n).encode():
            return xvfb
        if xvfb.poll() is None:
            xvfb.kill()
        xvfb.wait()
        return None

    def __exit__(self, *exc):
        if exc[0] is not None and self.display:
            path = os.path.join(self.log_dir, "failure.png")
            self.screenshot(path)
            print("the screen at the failure: " + path, flush=True)
        self._stop()
        return False

    def _stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []

    def env(self, **extra):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("WAYLAND_DISPLAY", None)
        e["QT_QPA_PLATFORM"] = "xcb"
        e.update(extra)
        return e

    def start(self, argv, log_name, stdin=None, **env):
        """Starts a program on the desktop; it is ended with the desktop.
        With stdin=subprocess.PIPE the walk writes the program's input."""
        p = subprocess.Popen(argv, env=self.env(**env), stdin=stdin,
                             stdout=open(os.path.join(self.log_dir, log_name + ".out"), "w"),
                             stderr=subprocess.STDOUT)
        self.procs.append(p)
        return p

    # ---- X queries ------------------------------------------------------
    def _run_ok(self, argv):
        return subprocess.run(argv, env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def _out(self, argv):
        r = subprocess.run(argv, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else ""

    def active_window(self):
        out = self._out(["xdotool", "getactivewindow"]).strip()
        return int(out) if out.isdigit() else None

    def title(self, wid):
        return self._out(["xdotool", "getwindowname", str(wid)]).rstrip("\n")

    def active_title(self):
        wid = self.active_window()
        return self.title(wid) if wid else ""

    def windows(self, title):
        """Visible windows whose title holds `title`."""
        out = self._out(["xdotool", "search", "--onlyvisible", "--name", title])
        return [int(x) for x in out.split() if x.isdigit()]

    def pid(self, wid):
        """The process that owns the window (_NET_WM_PID), None when unknown."""
        out = self._out(["xprop", "-id", str(wid), "_NET_WM_PID"])
        value = out.split("=", 1)[1].strip() if "=" in out else ""
        return int(value) if value.isdigit() else None

    def client(self, wid):
        """The window's rectangle on the screen without its frame: (x, y, w, h)."""
        vals = {}
        for line in self._out(["xwininfo", "-id", str(wid)]).splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                vals[key] = int(value)
        return (vals["Absolute upper-left X"], vals["Absolute upper-left Y"], vals["Width"], vals["Height"])

    def frame(self, wid):
        """The window's rectangle on the screen with its frame: (x, y, w, h)."""
        out = self._out(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"])
        left = right = top = bottom = 0
        if "=" in out:
            left, right, top, bottom = (int(v) for v in out.split("=", 1)[1].split(","))
        x, y, w, h = self.client(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    # ---- waits ----------------------------------------------------------
    def follow_keys(self):
        """Follows every window that gets the keys from now on, however
        briefly (the window manager's _NET_ACTIVE_WINDOW, as xprop reports
        each change); returns a KeysTrail."""
        name = "active-windows-%d" % len(self.procs)
        self.start(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"], name)
        return KeysTrail(os.path.join(self.log_dir, name + ".out"))

    def wait_active(self, title, timeout=30.0):
        """Waits until the active window's title holds `title`; returns its id."""
        def check():
            wid = self.active_window()
            return wid if wid and title in self.title(wid) else None
        try:
            return wait_for("the active window '%s'" % title, check, timeout)
        except WalkFailed:
            raise WalkFailed("the active window is '%s', not '%s'" % (self.active_title(), title))

    def wait_window(self, title, timeout=30.0):
        return wait_for("a window '%s'" % title, lambda: (self.windows(title) or [None])[0], timeout)

    def wait_gone(self, title, timeout=30.0):
        wait_for("the window '%s' to close" % title, lambda: not self.windows(title), timeout)

    # ---- keys -----------------------------------------------------------
    def key(self, *keys):
        for k in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", k], env=self.env(), check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], env=self.env(), check=True)

    def settle(self, wid, timeout=15.0):
        """Waits until the program has drawn what the last keys did: two
        captures of the window in a row are the same."""
        import hashlib
        last = [None]

        def same():
            r = subprocess.run(["xwd", "-id", str(wid), "-silent"], env=self.env(), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
            digest = hashlib.sha1(r.stdout).hexdigest()
            stable = digest == last[0]
            last[0] = digest
            return stable
        wait_for("the window to settle", same, timeout, step=0.15)

    def pixels(self, wid):
        """The window's client area as it stands on the screen (windows above
        it included), read with xwd: an Image."""
        r = subprocess.run(["xwd", "-id", str(wid), "-silent"], env=self.env(), stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, check=True)
        return Image.from_xwd(r.stdout)

    def click(self, wid, x, y):
        """A left click at (x, y) inside the window's client area."""
        subprocess.run(["xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1"],
                       env=self.env(), check=True)

    def activate(self, wid):
        """Goes to the window as the worker would with the mouse (the window
        manager raises it and gives it the keys)."""
        subprocess.run(["xdotool", "windowactivate", str(wid)], env=self.env(), check=False)

    def screenshot(self, path):
        if shutil.which("import"):
            subprocess.run(["import", "-window", "root", path], env=self.env(), check=False)

    def shot(self, name):
        """A screenshot named `name`.png in the walk's screenshot folder, when
        it was given one."""
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            self.screenshot(os.path.join(self.shots, name + ".png"))


class Image:
    """The pixels of a window capture, as (r, g, b) by x and y."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @staticmethod
    def from_xwd(data):
        """Reads an xwd capture in ZPixmap format with 24 or 32 bits a pixel."""
        import struct
        (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order,
         _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_per_rgb,
         _entries, ncolors) = struct.unpack(">20I", data[:80])
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise WalkFailed("an xwd capture of %d bits a pixel in format %d" % (bits_per_pixel, pixmap_format))
        start = header_size + 12 * ncolors
        step = bits_per_pixel // 8
        order = "little" if byte_order == 0 else "big"

        def shift(mask):
            return (mask & -mask).bit_length() - 1
        shifts = [(mask, shift(mask)) for mask in (red_mask, green_mask, blue_mask)]
        rows = []
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
            row = []
            for x in range(0, width * step, step):
                v = int.from_bytes(line[x:x + step], order)
                row.append(tuple((v & mask) >> at for mask, at in shifts))
            rows.append(row)
        return Image(width, height, rows)

    def lines_where(self, test, share):
        """The y of each line on which at least `share` of the pixels pass `test`."""
        return [y for y, row in enumerate(self.rows) if sum(1 for p in row if test(p)) >= share * self.width]


def bands(ys):
    """Runs of consecutive numbers as (first, last) pairs."""
    out = []
    for y in ys:
        if out and y == out[-1][1] + 1:
            out[-1] = (out[-1][0], y)
        else:
            out.append((y, y))
    return out


def check_whole(desk, wid, what, timeout=15.0):
    """Fails unless the window stands whole on the 1366x768 screen (polled:
    the window manager may still be placing it)."""
    last = [None]

    def whole():
        x, y, w, h = last[0] = desk.frame(wid)
        return x >= 0 and y >= 0 and x + w <= WIDTH and y + h <= HEIGHT
    try:
        wait_for(what + " whole on the screen", whole, timeout)
    except WalkFailed:
        x, y, w, h = last[0]
        raise WalkFailed("%s is not whole on the screen: frame %dx%d at %d,%d" % (what, w, h, x, y))


class KeysTrail:
    """The windows that had the keys, in turn, as Desktop.follow_keys
    records them."""

    def __init__(self, path):
        self.path = path
        self.read = 0

    def since(self):
        """The window ids that got the keys since the last call (0: none)."""
        if not os.path.exists(self.path):
            return []
        with open(self.path, "rb") as f:
            f.seek(self.read)
            data = f.read()
        end = data.rfind(b"\n") + 1  # a line being written is read next time
        self.read += end
        ids = []
        for line in data[:end].decode("utf-8", "replace").splitlines():
            word = line.rsplit(" ", 1)[-1]
            if word.startswith("0x"):
                ids.append(int(word, 16))
        return ids


def program_of(pid):
    """The name of the program a process runs, "" when unknown."""
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except (OSError, TypeError):
        return ""


def check_above(desk, wid, other, what):
    """`wid` stands above the window `other` in the window manager's
    stacking order (bottom to top, _NET_CLIENT_LIST_STACKING)."""
    def above():
        out = desk._out(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        order = [int(x, 16) for x in out.split("#", 1)[1].replace(" ", "").split(",")] if "#" in out else []
        return wid in order and other in order and order.index(wid) > order.index(other)
    try:
        wait_for(what + " above " + desk.title(other).strip(), above, 10)
    except WalkFailed:
        raise WalkFailed("%s stands under '%s'" % (what, desk.title(other).strip()))


def open_by_keys(desk, keys, title, tries=5):
    """Presses `keys` (a menu and its item) until the window `title` is the
    active one; returns its id. A menu that opened after its key went by is
    closed with Esc before the next try."""
    for _ in range(tries):
        desk.key(*keys)
        try:
            return desk.wait_active(title, 10)
        except WalkFailed:
            desk.key("Escape")
    return desk.wait_active(title, 1)


def board_settings_button(desk, board):
    """Where OrderDesk's board has its "환경설정" button (it has no key), in
    window coordinates: the ninth of the ten buttons of the second button
    row, which spans the window's width."""
    width = desk.client(board)[2]
    return (int(width * 0.843), 299)


def dbf_rows(path):
    """The records of a table the program wrote (python3-dbfread)."""
    from dbfread import DBF
    return list(DBF(path, encoding="cp949", char_decode_errors="replace", ignore_missing_memofile=True))


def find_table(home, name):
    """A table of the data root `home` (its DATA folder first), whatever the
    case of its name; None when there is none."""
    for folder in (os.path.join(home, "DATA"), home):
        if os.path.isdir(folder):
            for entry in os.listdir(folder):
                if entry.upper() == name.upper():
                    return os.path.join(folder, entry)
    return None


def digits(value):
    return "".join(ch for ch in str(value or "") if ch.isdigit())


def run(walk):
    """Runs a walk's main(): a failed check ends it with its message and 1."""
    try:
        walk()
    except WalkFailed as e:
        print("FAIL:", e)
        sys.exit(1)


def scratch(prefix):
    return tempfile.mkdtemp(prefix=prefix)


ORDERDESK_MAIN = " 주문배달"


def start_told(desk, build, home):
    """Starts OrderDesk on its demo data up to its main window, with every
    text its message boxes show traced (ORDERDESK_MESSAGE_TRACE); returns
    told(): those texts so far, one per box."""
    trace = os.path.join(home, "messages.txt")
    desk.start([os.path.join(build, "orderdesk", "orderdesk"), "--demo"], "orderdesk", ORDERDESK_HOME=home,
               ORDERDESK_MESSAGE_TRACE=trace)
    desk.wait_active(ORDERDESK_MAIN, 90)

    def told():
        if not os.path.exists(trace):
            return []
        with open(trace, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]
    return told


@contextlib.contextmanager
def orderdesk_walk(prefix):
    """The start every walk through OrderDesk shares: BUILD_DIR [SHOTS_DIR]
    from its command line, a fresh program folder (named from `prefix`), the
    desktop, and OrderDesk started on its demo data up to its main window.
    Yields (build, home, desk); desk.shot(name) saves into SHOTS_DIR."""
    build = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    skip_unless_programs()
    home = scratch(prefix)
    with Desktop(home, shots) as desk:
        desk.start([os.path.join(build, "orderdesk", "orderdesk"), "--demo"], "orderdesk", ORDERDESK_HOME=home)
        desk.wait_active(ORDERDESK_MAIN, 90)
        yield build, home, desk
