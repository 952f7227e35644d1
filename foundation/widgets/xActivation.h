#pragma once
// Which window has the keys. Under a real window manager a window that a
// program shows does not always become the active one (a stay-on-top window
// beside it may keep the keys), and when a dialog ends the keys may go to
// any window. The guard makes it one rule for every window of the program:
// - a window that is shown for typing (a window, tool window or dialog) is
//   raised and takes the keys once it is on the screen;
// - when the window that has the keys is hidden (a dialog ends, a picker
//   closes), the keys go back to the window that had them when it opened
//   (or, when that one is gone, to the window that opened that one..., and
//   with none recorded to the window it belongs to, unless that one takes
//   no keys when it appears: a bar beside the work has them only when the
//   worker goes to it).
// Pop-ups, tool tips and windows shown without activation are left alone; a
// window that must not take the keys when it appears (a notice beside the
// work) sets the property kxNoActivate or Qt::WA_ShowWithoutActivating.
// The guard also keeps every framed window whole on the screen when it
// appears (xKeepOnScreen), and again while the window manager frames and
// places it (xKeepOnScreenWhileSettling: toward the place the program gave
// it, which a move after it has settled or hiding it lets go), and has a
// modal dialog shown while
// a window stays on top owned by that window (xOwnAboveStayOnTop), so that it
// stands above it.
class QApplication;
class QObject;
class QWidget;

inline constexpr char kxNoActivate[] = "xNoActivate";
// Set (true) on a window while xShowAboveOthersOnTop holds it on top.
inline constexpr char kxAboveForNow[] = "xAboveForNow";

// Installs the guard on the application (once; later calls do nothing) and
// returns it (deleting it takes it away again).
QObject* xInstallActivationGuard(QApplication* app);

// Raises the window of `w` and gives it the keys (also when it is a window
// beside a stay-on-top window).
void xActivate(QWidget* w);

// The window that had the keys when `window` was shown (null when none was
// recorded or it is gone).
QWidget* xOpenerOf(const QWidget* window);

// Shows `w` (restored when minimised) above the windows of other programs
// that stay on top (OrderDesk's board beside CallDesk), raised and with the
// keys: it stands in their layer while it has the keys, and drops back to
// the normal layer once another window takes them or it is hidden, so the
// board comes over it again when the worker goes back to the board. A
// window that stays on top by itself keeps it.
void xShowAboveOthersOnTop(QWidget* w);

// From now on every window of the program that the guard gives the keys
// (shown for typing, or given the keys back) stands above other programs'
// stay-on-top windows the same way while it has them: CallDesk's windows
// beside OrderDesk's board.
void xSetWindowsAboveOthersOnTop(bool on);

// ---- a call ----------------------------------------------------------------
// The keys around a call (CallDesk): the window of the call that is up has
// them until the worker closes it, and once the call's windows have closed
// they go back to the window that had them before the call, in this program
// or in another on the desktop (the order being typed, the board, a list).

// A call comes in and one of its windows is about to come up: the window
// that has the keys now is where they go back. A call that comes while the
// windows of one before it are still up keeps that one's window.
void xCallStarts();

// `w` is a window of the call (the confirmation, the large display). When
// one that had the keys closes and others of the call are still up, the one
// shown last takes them.
void xCallWindow(QWidget* w);

// While one lives, every window shown for typing is a window the call
// handed over to (the caller's screen). When the last of them closes the
// call is over: its other windows close too, and the keys go back.
class xCallHandOff {
 public:
  xCallHandOff();
  ~xCallHandOff();
  xCallHandOff(const xCallHandOff&) = delete;
  xCallHandOff& operator=(const xCallHandOff&) = delete;
};

// Whether a call's windows are up.
bool xCallIsUp();
