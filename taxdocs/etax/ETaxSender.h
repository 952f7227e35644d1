#pragma once
// ETaxSender: the e-tax window's work on KVTAX.DBF without a window. It
// picks the documents to send (the two waiting states, found through tag
// KVTAX29, narrowed to the list's mark or range and shown in document
// number order), registers new ones and updates changed ones at the
// service, attaches the statement file over FTP, checks which linked
// documents the service has issued, and withdraws one for the list screen.
//
//   ETaxSender sender(kvtax);                  // KVTAX.DBF open
//   sender.setInputs(inputs);                  // what the list handed over
//   sender.FilterBaroTargets();
//   sender.SendBaroInvoices(kvtaxb);           // KVTAXB.DBF open with tag KVTAXB01
//   label->setText(sender.ResultText());
//
// Every row is locked, read again and its state checked before its call;
// the lock is held across the call and the outcome is committed before the
// unlock, so two PCs never send one document twice. A row another PC sent
// meanwhile is passed over. A transport failure or a fault of the service
// ends the run at its row: that row gets the failure text and counts as
// failed, the rows after it stay untouched (StopText() says why).
//
// The settings of KVETAX.INI are read again for every registration, update
// and withdrawal. Rows are written through the write bracket (xCommitLocked);
// KVTAX27 is cut to its 30 bytes between characters.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "etax/ETaxSettings.h"
#include "etax/TaxBaro.h"
#include "orderlib/uLibDQPrt.h"
#include "receivers/xTaxBaroInputs.h"

class xDataSet;

// What one registration, update or withdrawal gave.
struct TBaroOutcome {
  bool ok = false;
  QString key;   // the management key (empty when none was reached)
  QString text;  // the result text: today's date "YYYY.MM.DD" or the failure
  QString date;  // the document's date (IssueDate); empty when no key was reached
  // The invoice is at the service under `key` although the whole did not
  // succeed (its attachment failed): the row keeps the key and is updated
  // and attached again by the next run.
  bool registered = false;
  // A transport failure or fault: the run ends at this row.
  bool stop = false;
  // The registration was sent under `key` and no answer came: the service
  // may hold it. The row keeps the key, so that the next run asks for it
  // before it registers the document again.
  bool unanswered = false;
};

// "tv" + the clock's local time as "yymmddhhnnsszzz".
QString BaroNewMgtKey();
// Today's date "YYYY.MM.DD" followed by the word of the state number's first
// digit: "1" 임시저장, "2" 발행진행, "3" 발행완료, "4" 발행거부, "5" 발행취소;
// any other first character adds nothing.
QString BaroStateText(int state);
// A text for KVTAX27 from the service: characters the code page cannot hold
// become blanks, an empty one names the code, and one that begins with a
// digit (which would read as a success) gets "오류: " in front.
QString BaroRowFailureText(const QString& serviceText, int code);

// The statement attachment's upload: FTPHOST (port 9030 when it names
// none), user ID, password PW, passive; stored under `remoteName`
// replacing; true only when the server reports a size above 0.
bool UploadBaroAttachment(const ETaxSettings& settings, const QString& localPath, const QString& remoteName);

// The list screen's withdrawal: DeleteTaxInvoice with the trimmed key under
// the data root's settings. True with today's date as the text, or false
// with the failure (the service's text of a negative answer, or the
// transport failure's). The date returned is always empty.
bool DeleteBaroInvoice(const QString& dataRoot, const QString& key, QString& resultText, QString* trimmedKey = nullptr,
                       QString* date = nullptr);

class ETaxSender {
 public:
  explicit ETaxSender(xDataSet& kvtax, const QString& dataRoot = QString());

  // The list's settings copy, mark and range (the refresh is not used here).
  void setInputs(const TTaxBaroInputs& inputs);
  // The attachment template's lines, as the window loaded them at its opening.
  void setStatementTemplate(const QStringList& lines) { m_template = lines; }

  // Shows the targets: KVTAX29 "연동예정" or "수정예정", and besides, when
  // the list handed over marked rows, KVTAX99 = the mark, or else, while a
  // range is in force, the range. In KVTAX01 order (tag KVTAX01 selected).
  // Returns their number.
  int FilterBaroTargets();
  // Shows the rows KVTAX29 = "연동완료" in record order; returns their number.
  int FilterLinkedRows();

  // The send run over the rows shown. Counts start at 0.
  void SendBaroInvoices(xDataSet& kvtaxb);
  // The state check: every "연동완료" row in record order asks the service
  // for its state; 3000..3999 makes it "발행완료", KVTAX27 gets the state
  // text; a negative state writes the service's error text and keeps the
  // state. Leaves those rows shown.
  void CheckBaroStates();
  // "발행안함" on the current row, read again under its lock: false, with
  // nothing written, when there is no current row or its state is no
  // longer `shownState` (another PC changed it meanwhile).
  bool MarkNotIssued(const QString& shownState);

  // One document, its header and lines read (ReadTaxBaro, LoadBaroLines).
  // `unansweredKey`: the key of an earlier registration of this document
  // that got no answer; when the service knows it, the document is updated
  // under it instead of being registered a second time.
  TBaroOutcome RegistBaroInvoice(const TTaxBaro& doc, const QString& unansweredKey = QString());
  TBaroOutcome UpdateBaroInvoice(const TTaxBaro& doc, const QString& storedKey);

  int done = 0;
  int failed = 0;
  int passedOver = 0;  // rows another PC changed before they were reached
  // Why the last run or check ended early; empty when it went to the end.
  const QString& StopText() const { return m_stop; }
  // "전송결과: 완료(n), 실패(m)"
  QString ResultText() const;

 private:
  std::vector<uint32_t> shownRows();
  void showRecords(std::vector<uint32_t> recnos, const char* tag);
  TBaroOutcome invoiceSent(const ETaxSettings& e, const TTaxBaro& doc, const QString& key, const BaroResult<int>& r,
                           bool registration);
  TBaroOutcome finishSend(const ETaxSettings& e, const TTaxBaro& doc, const QString& key);

  xDataSet& m_ds;
  QString m_root;
  TSGSet m_settings;
  QString m_mark;
  int m_markCount = 0;
  std::optional<xbase::Condition> m_range;
  int m_rangeCount = 0;
  QStringList m_template;
  QString m_stop;
};
