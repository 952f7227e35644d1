#pragma once
// The caller look-up of the tray program: finds a telephone number in the
// customer master DQM.DBF and then in the corporate master KVC.DBF through
// their search texts (KVM65), and the small services around a caller
// (customer exists, customer memo).
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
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
    m_dddNo = dddNo;
    m_curGo = curGo;
  }
  bool dddNo() const { return m_dddNo; }
  bool curGo() const { return m_curGo; }

  // The number contained in the search text KVM65; addrMode "Y" takes the
  // delivery places instead of the address. The tables keep no query.
  void LookupCallerCustomer(const QString& number, const QString& addrMode, TCallerData& data);
  TCallerData lookup(const QString& number, const QString& addrMode = QStringLiteral("N"));

  // The index of telephone digits (CallerDigitIndex) answers the look-ups
  // it can (true, the default); false: every look-up reads the search texts
  // of the whole master, as the index is checked against.
  void setDigitIndex(bool on) { m_digitIndex = on; }
  // The indexes are made on a thread of their own, from a handle of their
  // own on the table, and a ring never waits for one: while a table's index
  // is missing or older than the table's change counter, its look-ups read
  // the search texts, and the index is made anew beside them. The look-up
  // starts that at a ring and every two seconds from the event loop (when
  // there is one), so it is mostly done while the line is quiet.
  //
  // Brings the digit indexes up to date now and waits for them: each table
  // whose change counter moved since its index was made is read once.
  void refreshDigitIndex();
  // Takes up the indexes made since and starts the making of those that are
  // missing or old; never waits.
  void pollDigitIndex();
  // Look-ups of a table that the digit index answered, and indexes made and
  // taken up, since the start.
  int digitAnswers() const { return m_digitAnswers; }
  int digitBuilds() const { return m_digitBuilds; }
  // Called on the making thread before each index is made (tests hold a
  // making there to show that a ring does not wait for it).
  void setDigitBuildHook(std::function<void()> hook) { m_digitHook = std::move(hook); }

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

  xDataSet& customers() { return m_dqm; }
  xDataSet& companies() { return m_kvc; }

 private:
  // Record number of the first (or last) record of the current order whose
  // KVM65 contains `number`; 0 when none.
  uint32_t find(xDataSet& ds, const QString& number);
  // The same from the digit index: nothing when it cannot answer (a needle
  // that is not six digits or more, a query on the table, a table that
  // changed since its index was made, an index not made yet). `byKey`: in the order of a tag
  // on the search text, else in record order.
  std::optional<uint32_t> findByDigits(xDataSet& ds, int field, const std::string& needle, bool byKey);
  // One master's index: the one taken up and the one being made.
  struct DigitSlot {
    std::shared_ptr<const CallerDigitIndex> index;
    std::future<std::shared_ptr<const CallerDigitIndex>> making;
  };
  DigitSlot& slotOf(const xDataSet& ds) { return &ds == &m_kvc ? m_kvcDigits : m_dqmDigits; }
  // Takes up a finished making and starts one where the index is missing or
  // old; the index when it belongs to the table as it stands, else null.
  std::shared_ptr<const CallerDigitIndex> freshDigits(xDataSet& ds, int field);

  xDataSet m_dqm;
  xDataSet m_kvc;
  bool m_dddNo = true;
  bool m_curGo = true;
  bool m_digitIndex = true;
  std::function<void()> m_digitHook;
  // A making reads nothing of the look-up (it has its own copies); the
  // destructor waits for the makings still running.
  DigitSlot m_dqmDigits;
  DigitSlot m_kvcDigits;
  int m_digitAnswers = 0;
  int m_digitBuilds = 0;
  std::unique_ptr<QTimer> m_digitTimer;
};
