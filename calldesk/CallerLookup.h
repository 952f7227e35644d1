#pragma once
// The caller look-up of the tray program: finds a telephone number in the
// customer master DQM.DBF and then in the corporate master KVC.DBF through
// their search texts (KVM65), and the small services around a caller
// (customer exists, customer memo).
#include <QString>
#include <QStringList>

#include "tables/uLibKV.h"

class QPlainTextEdit;

// The result of a look-up.
struct TCallerData {
  QString CustNo;  // KVM05 of the match; empty when none
  QString Name;
  QString Addr1;
  QString Addr2;
  QString Info;                        // lines for the notice; empty when nothing matched
  QString Kind = QStringLiteral("P");  // "P" customer master, "C" corporate
};

class CallerLookup {
 public:
  // Opens DQM.DBF (record order) and KVC.DBF (tag KVM65) of the data root
  // (empty: the configured one).
  explicit CallerLookup(const QString& dataRoot = QString());
  ~CallerLookup();

  // DDDNO: also try the number without its area code; CurGo: take the last
  // match instead of the first.
  void setOptions(bool dddNo, bool curGo) {
    dddNo_ = dddNo;
    curGo_ = curGo;
  }
  bool dddNo() const { return dddNo_; }
  bool curGo() const { return curGo_; }

  // The number contained in the search text KVM65; addrMode "Y" takes the
  // delivery places instead of the address. The tables keep no query.
  void LookupCallerCustomer(const QString& number, const QString& addrMode, TCallerData& data);
  TCallerData lookup(const QString& number, const QString& addrMode = QStringLiteral("N"));

  // The short number of the DDDNO rule.
  static QString shortNumber(const QString& trimmedNumber);

  // Seeks KVM05 in the whole master of the kind; the selected tag stays.
  bool CustomerExists(const QString& custNo, const QString& kind);

  // The customer's (kind "C": company's) memo file. Load answers the lines
  // (empty when there is no file); a number that may not become a file name
  // loads nothing and is refused on saving.
  QStringList LoadCustomerMemo(const QString& custNo, const QString& kind, bool* ok = nullptr);
  bool SaveCustomerMemo(const QStringList& lines, const QString& custNo, const QString& kind);
  void LoadCustomerMemo(QPlainTextEdit* memo, const QString& custNo, const QString& kind);
  bool SaveCustomerMemo(QPlainTextEdit* memo, const QString& custNo, const QString& kind);

  xDataSet& customers() { return dqm_; }
  xDataSet& companies() { return kvc_; }

 private:
  // Record number of the first (or last) record of the current order whose
  // KVM65 contains `number`; 0 when none.
  uint32_t find(xDataSet& ds, const QString& number);

  xDataSet dqm_;
  xDataSet kvc_;
  bool dddNo_ = true;
  bool curGo_ = true;
};
