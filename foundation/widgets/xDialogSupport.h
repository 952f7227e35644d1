#pragma once
// Small helpers the screens share: the form colour and font, the hourglass
// while work runs, and the usual keys of a confirm dialog.

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>

class QColor;
class QPushButton;
class QTableView;
class QWidget;

// Paints the widget's background (its window role) in the form colour of the
// settings.
void xApplyFormColor(QWidget* w);

// The font of the forms: "굴림체" (or the installed family standing for it)
// at the given pixel size.
QFont xFormFont(int pixelSize = 12);

// Hourglass for the lifetime of the object (also when an error leaves early).
// Does nothing without a widget application (command-line tools, plain tests).
class xWaitCursor {
 public:
  xWaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      m_on = true;
    }
  }
  ~xWaitCursor() {
    if (m_on) QApplication::restoreOverrideCursor();
  }
  xWaitCursor(const xWaitCursor&) = delete;
  xWaitCursor& operator=(const xWaitCursor&) = delete;

 private:
  bool m_on = false;
};

// The keys of a confirm dialog: F12 confirms, Enter and Return are swallowed
// (so a stray Enter never ends the dialog). True when the key was taken; the
// dialog passes any other key on to its base class.
template <typename Confirm>
bool xConfirmDialogKey(QKeyEvent* e, Confirm&& confirm) {
  if (e->key() == Qt::Key_F12) {
    confirm();
    return true;
  }
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A push button of a dialog or screen: caption, hint (tool tip), object
// name; never a default button, reached by Tab but not by a click's focus.
QPushButton* xDialogButton(QWidget* parent, const QString& caption, const QString& hint, const char* name);

// The two buttons of a confirm dialog, "확인[F12]" and "취소[Esc]", neither of
// them a default button (Enter must not press them).
void xMakeConfirmButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// Paints the cells of one grid column in `color` (a selected cell keeps the
// selection colour); an invalid colour gives the column back its plain look.
void xSetColumnColor(QTableView* grid, int column, const QColor& color);
