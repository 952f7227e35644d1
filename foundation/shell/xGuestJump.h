#pragma once
// Jumps to the customer master screen (form "FormDQGuest") from other
// screens, and the customers' duplicate list those screens share.
//
// The callers' protocol: while the customer screen is hidden, or was itself
// opened by a jump, it is shown and positioned on the customer; while the
// user has it open from the menu (perhaps half-way through an entry) the
// jump is refused with xGuestJumpRefusedText(). Every list of the customer
// subsystem and the order board jump through xJumpToGuest.
#include <QString>

class QObject;
class QWidget;

// "고객자료관리 창에서 하던 작업을 마무리 하시고 창을 닫으셔야 합니다." ...
QString xGuestJumpRefusedText();

// Shows the screen and jumps to the customer (the stored 10-character
// number), or shows the refusal. True when the jump was made; false after
// the refusal or when the program has no customer screen.
bool xJumpToGuest(QObject* caller, const QString& customerNo);

// The duplicate list " 자료중복확인" (TFormDQGuestDupe, a QDialog): the
// customers whose search text KVM65 contains a text.
class IxGuestDupe {
 public:
  virtual ~IxGuestDupe() = default;
  virtual void setSearchText(const QString& text) = 0;
  // After an OK close: the record number of the chosen customer.
  virtual int chosenRecNo() const = 0;
};
// Shows the list modally for the text; true with the record number when the
// user chose a customer. False (nothing shown) while no list is registered.
bool xShowGuestDupe(QWidget* owner, const QString& text, int& recNo);
