#pragma once
// The small dialogs of order taking that the screens of other subsystems
// (customers, corporate customers, anniversaries, the planner, CallDesk)
// open by class name through the screen registry (xHandOff.h):
//
//   "TFormKVMemo"        the memo window of one customer or company
//   "TFormKVImage"       the picture window (sketch map of the delivery place)
//   "TFormKVStatYang"    the calendar-kind picker (solar, lunar, not known)
//   "TFormDQFamousMenu"  the frequent delivery places
//
// Each dialog is a QDialog that implements its interface below. The helpers
// create it with the given owner, set its inputs, show it modally and free
// it; while the order subsystem has not registered a dialog they do nothing
// and return false (callers disable their button with xScreenRegistered).
#include <QString>

class QWidget;

// ---- memo window ------------------------------------------------------------------

class IxKVMemo {
 public:
  virtual ~IxKVMemo() = default;
  // The memo file (full path, as xCustomerMemoPath / xCorpMemoPath give it;
  // empty: refused, the window reads and writes nothing), the caller's memo
  // width in pixels and font size (0: none), and whether new text goes at
  // the top of the memo instead of the end.
  virtual void setMemoInputs(const QString& path, int callerWidth, int callerFontSize, bool topInsert) = 0;
};
// True when the user saved the memo (the file then holds it).
bool xEditMemoFile(QWidget* owner, const QString& path, int callerWidth = 0, int callerFontSize = 0,
                   bool topInsert = false);

// ---- picture window ----------------------------------------------------------------

class IxKVImage {
 public:
  virtual ~IxKVImage() = default;
  // Key: the customer number, or "C" + the company number; name and the two
  // address lines for the labels.
  virtual void setPictureInputs(const QString& key, const QString& name, const QString& address1,
                                const QString& address2) = 0;
  // Fills the labels and loads the key's picture (the empty page when it has none).
  virtual void LoadImage() = 0;
};
// The modal picture window; true when the user saved the picture.
bool xShowPictureModal(QWidget* owner, const QString& key, const QString& name, const QString& address1,
                       const QString& address2);
// The program's long-lived picture window (form "FormKVImage"), shown
// without modality and switched to this key (an already visible window
// changes customer). False when the program has none.
bool xShowSharedPicture(const QString& key, const QString& name, const QString& address1, const QString& address2);

// ---- calendar-kind picker ----------------------------------------------------------

class IxKVStatYang {
 public:
  virtual ~IxKVStatYang() = default;
  // After an OK close: "양", "음" or two blanks.
  virtual QString calendarKind() const = 0;
};
// True on OK with `kind` set; false (kind unchanged) on cancel.
bool xPickCalendarKind(QWidget* owner, QString& kind);

// ---- frequent delivery places ------------------------------------------------------

struct TDeliveryPlace {
  QString Title;   // DQF01, trimmed
  QString Place1;  // result place 1, trimmed
  QString Place2;  // result place 2 with the typed number suffix, trimmed
  QString Memo;    // DQF88
};

class IxDQFamousMenu {
 public:
  virtual ~IxDQFamousMenu() = default;
  // A text searched for (containment) when the window shows; may be empty.
  virtual void setSearchText(const QString& text) = 0;
  // The chosen place after an OK close.
  virtual TDeliveryPlace chosenPlace() const = 0;
};
// True on OK with `out` set; false (out unchanged) otherwise.
bool xPickDeliveryPlace(QWidget* owner, const QString& searchText, TDeliveryPlace& out);
