#pragma once
// What every SMS gateway window offers to the dispatcher that fills it.
//
//  1. the message being written (MemoMessage);
//  2. the sender number (xEditFrom);
//  3. the recipient field (xEditTo): one number, or "단체발송(" + count + ")"
//     for a group; a window sends to the group when the field's first 8
//     bytes are "단체발송";
//  4. the recipient lines (ListBoxNames);
//  5. its own recipient list, overwritten whole when a list is handed over;
//  6. AutoSend: set the auto flag and press the send button. While the flag
//     is set the window shows no information message; questions are still
//     asked. The flag is cleared when the automatic send ends;
//  7. in a group send "x" items are never sent and "*" items are skipped
//     while the duplicate option (KVUSER.INI [SMS] DUPE) is on;
//  8. one-at-a-time gateways replace ".NAME"/".DATE" per recipient;
//  9. KVUSER.INI [SMS] ANSW and DUPE are read at every login;
// 10. immediate or reserved sending, date and time preset at show.
// Besides: the window's width, the account number (the Surem window serves
// accounts "1" and "2") and the group flag (the Namoo window).
#include <QString>
#include <QStringList>

class QWidget;
class aSMSList;

class IxSmsGatewayForm {
 public:
  virtual ~IxSmsGatewayForm() = default;

  // The window itself.
  virtual QWidget* gatewayWidget() = 0;

  virtual QString message() const = 0;  // 1
  virtual void setMessage(const QString& text) = 0;
  virtual QString sender() const = 0;  // 2
  virtual void setSender(const QString& number) = 0;
  virtual QString recipient() const = 0;  // 3
  virtual void setRecipient(const QString& text) = 0;
  virtual QStringList recipientLines() const = 0;  // 4
  virtual void clearRecipientLines() = 0;
  virtual void addRecipientLine(const QString& line) = 0;
  virtual void setRecipientLines(const QStringList& lines) = 0;
  virtual aSMSList& recipientList() = 0;  // 5
  virtual void AutoSend() = 0;            // 6
  // Told before the show that AutoSend follows, so that the show itself
  // stays silent too.
  virtual void setAutoPending(bool on) { (void)on; }

  // Width in pixels (gateways "3" and "4").
  virtual void setGatewayWidth(int pixels) = 0;
  // The account a shared window works for ("1" or "2"); others ignore it.
  virtual void setAccountNo(const QString& number) { (void)number; }
  // The group flag of the Namoo window; others ignore it.
  virtual void setGroupFlag(bool on) { (void)on; }
  // Shows the window and brings it forward without changing its content.
  virtual void showGateway() = 0;
};
