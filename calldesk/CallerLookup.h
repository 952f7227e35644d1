#pragma once
// The caller look-up of the tray program: finds a telephone number in the
// customer master DQM.DBF and then in the corporate master KVC.DBF through
// their search texts (KVM65), and the small services around a caller
// (customer exists, customer memo).
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "tables/uLibKV.h"

class QPlainTextEdit;
class QTimer;
class CallerDigitIndex;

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

  // The index of telephone digits (CallerDigitIndex) answers the look-ups
  // it can (true, the default); false: every look-up reads the search texts
  // of the whole master, as the index is checked against.
  void setDigitIndex(bool on) { m_digitIndex = on; }
  // Brings the digit indexes up to date with the tables now: each table
  // whose change counter moved since its index was made is read once. A
  // look-up does the same by itself; the look-up calls this every two
  // seconds from the event loop (when there is one), so that the read is
  // done while the line is quiet and not at the next ring.
  void refreshDigitIndex();
  // Look-ups of a table that the digit index answered, and indexes made,
  // since the start.
  int digitAnswers() const { return m_digitAnswers; }
  int digitBuilds() const { return m_digitBuilds; }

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
  // The same from the digit index: nothing when it cannot answer (a needle
  // that is not six digits or more, a query on the table, a table that
  // changed while its index was being made). `byKey`: in the order of a tag
  // on the search text, else in record order.
  std::optional<uint32_t> findByDigits(xDataSet& ds, std::shared_ptr<const CallerDigitIndex>& digits, int field,
                                       const std::string& needle, bool byKey);
  // Makes `digits` anew when the table's change counter moved since.
  void freshDigits(xDataSet& ds, std::shared_ptr<const CallerDigitIndex>& digits, int field);

  xDataSet dqm_;
  xDataSet kvc_;
  bool dddNo_ = true;
  bool curGo_ = true;
  bool m_digitIndex = true;
  std::shared_ptr<const CallerDigitIndex> m_dqmDigits;
  std::shared_ptr<const CallerDigitIndex> m_kvcDigits;
  int m_digitAnswers = 0;
  int m_digitBuilds = 0;
  std::unique_ptr<QTimer> m_digitTimer;
};
