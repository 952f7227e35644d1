#pragma once
// One request to send a text message. A screen makes an empty request, sets
// the fields of its mode, calls Send and drops the request. The SMS
// subsystem registers the sender that fills and shows the gateway window;
// until it has, Send does nothing and the screens keep their SMS buttons
// disabled (xSMSSenderRegistered).
//
//   TxSMS sms;
//   sms.Mode = "P"; sms.Table = &guests;
//   sms.Name = name; sms.Phone = mobile; sms.Sender = shopTel;
//   sms.Send(this);
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class xDataSet;

// One recipient of a list: the caller's key, the number as shown, the name
// as read (fixed-width columns keep their blanks), the per-recipient text
// that replaces ".DATE" (nothing fills it), and the mark: " " to be sent,
// "*" a duplicate number, "x" excluded by the user.
struct aSMSItem {
  QString Key;
  QString Phone;
  QString Name;
  QString Date;
  QChar Mark = QLatin1Char(' ');
};

// The recipients of a group send, at most 69,999, numbered from 1. The
// list grows as recipients are added.
class aSMSList {
 public:
  static constexpr int kCapacity = 69999;

  int Count() const { return static_cast<int>(m_items.size()); }
  int DupCount = 0;       // recipients marked "*"
  int ExcludedCount = 0;  // recipients marked "x"

  // Item n, 1 <= n <= Count().
  aSMSItem& Item(int n) { return m_items.at(static_cast<size_t>(n - 1)); }
  const aSMSItem& Item(int n) const { return m_items.at(static_cast<size_t>(n - 1)); }
  // Appends a recipient; false (nothing added) when the list is full.
  bool Add(const aSMSItem& item) {
    if (Count() >= kCapacity) return false;
    m_items.push_back(item);
    return true;
  }
  bool Full() const { return Count() >= kCapacity; }
  // Empty, counts 0.
  void Clear() {
    m_items.clear();
    DupCount = 0;
    ExcludedCount = 0;
  }
  void Reserve(int n) { m_items.reserve(static_cast<size_t>(n)); }

 private:
  std::vector<aSMSItem> m_items;
};

class TxSMS {
 public:
  // "N": the send window with no addressee; "P": one person (Name, Phone);
  // "A": every row of Table as it is filtered now (Name, Phone, Phone2,
  // KeyField, ExcludeField are column names then).
  QString Mode;
  // The caller's table (not owned); "P" callers set it too.
  xDataSet* Table = nullptr;
  QString ExcludeField;
  QString KeyField;
  QString Name;
  QString Phone;
  QString Phone2;
  // The first text of the message (often empty).
  QString Message;
  // The sender number; blank: the PC's default sender (xSMSDefaultSender).
  QString Sender;
  // The gateway window sends at once.
  bool AutoSend = false;
  // The recipients gathered for mode "A" (filled by the sender).
  aSMSList List;

  // Hands the request to the registered sender. True when a sender took it;
  // false (nothing shown) while none is registered.
  bool Send(QWidget* owner = nullptr);
  // Brings the gateway window forward without changing it; false while no
  // sender is registered.
  static bool ShowGatewayForm(QWidget* owner = nullptr);
  // "0" when the program's LOG folder does not exist; otherwise KVUSER.INI
  // [SMS] SMS, default "5".
  static QString ReadGatewayNo();
};

// The PC's default sender: KVUSER.INI [SMS] UserTele (default "0") when
// [SMS] OKTele is "Y", otherwise empty.
QString xSMSDefaultSender();

// The SMS subsystem's sender: takes the request and shows the window.
// `request.Table` may be null. An empty function removes the sender.
using xSMSSender = std::function<bool(TxSMS& request, QWidget* owner)>;
// Brings the gateway window forward (TxSMS::ShowGatewayForm).
using xSMSGatewayShower = std::function<void(QWidget* owner)>;
void xRegisterSMSSender(xSMSSender sender, xSMSGatewayShower shower = {});
bool xSMSSenderRegistered();
