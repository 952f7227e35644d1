#pragma once
// The owner of a dialog. A window that stays on top (the order board,
// CallDesk's large display) hides every window the window system does not
// count as its own. So a
// modal dialog opened while such a window is up belongs to it: the dialog
// is owned (at the window system) by the window on top, unless its chain of
// owners already reaches one, and is raised with the keys. The activation
// guard applies the rule to every modal window it sees shown; code that
// makes a dialog for whatever window is in front takes xDialogOwner().

class QWidget;

// Whether `w` stands above every window that stays on top: it stays on top
// itself, or its chain of owners (transient parents, else parent windows)
// reaches one that does (a window held on top only while it has the keys,
// xActivation, does not count).
bool xStandsAboveStayOnTop(const QWidget* w);
// A visible window that stays on top other than `except` (the active one
// when it stays on top), or null.
QWidget* xStayOnTopWindow(const QWidget* except = nullptr);
// The window a dialog opened now belongs to: the modal dialog in front, else
// the active window; a window on top instead when that one would stand
// below it. Null when there is none.
QWidget* xDialogOwner();
// Makes the window on top the window-system owner of the top-level window
// `dialog` when it would otherwise stand below it (see above). Call before
// the window is mapped (the guard calls it from the show event). True when
// the owner was changed.
bool xOwnAboveStayOnTop(QWidget* dialog);
