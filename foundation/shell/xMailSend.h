#pragma once
// One request for the e-mail window (" 이메일 보내기") of the customer-contact
// subsystem, shaped like TxSMS: a screen makes an empty request, sets the
// fields of its mode, calls Send and drops the request. The contact
// subsystem registers the handler that fills and shows its mail window;
// until it has, Send does nothing and screens keep their e-mail buttons
// disabled (xMailSenderRegistered).
//
//   TxMailSend mail;
//   mail.Mode = "P"; mail.Name = name; mail.Address = address;
//   mail.Send(this);
#include <QString>
#include <functional>

class QWidget;
class xDataSet;

class TxMailSend {
 public:
  // "P": one addressee (Name, Address); "A": every row of Table as it is
  // filtered now, NameField and AddressField naming its columns.
  QString Mode;
  QString Name;
  QString Address;
  xDataSet* Table = nullptr;  // not owned
  QString NameField;
  QString AddressField;

  // Hands the request to the registered handler, which shows the mail
  // window modeless. False (nothing shown) while none is registered.
  bool Send(QWidget* owner = nullptr);
};

using xMailSender = std::function<bool(TxMailSend& request, QWidget* owner)>;
// Registers (an empty function removes) the handler of mail requests.
void xRegisterMailSender(xMailSender sender);
bool xMailSenderRegistered();
