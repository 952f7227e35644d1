/*
 * Sends waiting tax records to the service, asks for the state of those already there, and writes
 * each outcome back to its row. FilterBaroTargets picks and shows the waiting rows;
 * SendBaroInvoices then works on whatever is shown, so the filter has to run first. Each row is
 * registered or updated, and an accepted invoice passes through invoiceSent to finishSend. The
 * TBaroOutcome they return tells the loop what to write to KVTAX27 (text), KVTAX28 (key) and
 * KVTAX29 (state), and whether to end the run. CheckBaroStates has a similar loop but filters for
 * itself.
 */
#include "etax/ETaxSender.h"

#include <QDebug>
#include <algorithm>

#include "platform/xbase/Filter.h"
#include "sync/xFtpUpload.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "tables/xScheduleLines.h"
#include "settings/xSettings.h"
#include "tables/xScope.h"
#include "tax/uKVTaxRecords.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

// Field contents are compared as raw bytes, so the wanted value has to be in the table's code page
// as well.
std::string eTaxSenderCp(const QString& s) {
  const QByteArray b = xToCP949(s);
  return std::string(b.constData(), size_t(b.size()));
}

QString eTaxSenderU(const char* s) { return QString::fromUtf8(s); }

// Drops the padding of a fixed-width field. The result points into the same bytes, so it must not
// outlive the record view.
std::string_view rtrim(std::string_view v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  return v;
}

// Success texts start with this date, and CheckBaroStates takes a leading digit as success.
// Another format must keep a digit in front.
QString today() { return xToday().toString(QStringLiteral("yyyy.MM.dd")); }

const QString kDisplayName = QStringLiteral("거래내역서.txt");

// With no key and no other flag set, the row gets only the text; its key and state stay as they
// were.
TBaroOutcome stopped(const QString& text) {
  TBaroOutcome o;
  o.text = text;
  o.stop = true;
  return o;
}

// The service's text of an error code, asked on a fresh client; a failure
// of that call ends the run like any other transport failure.
QString errorText(const ETaxSettings& e, int code, bool& stop) {
  // The flag is only ever set here, never cleared, so the caller must start it as false.
  const BaroResult<QString> r = GetBaroService_TISoap(e).GetErrString(e.CERTKEY, code);
  if (!r.ok()) {
    stop = true;
    return r.text;
  }
  return BaroRowFailureText(r.value, code);
}

}  // namespace

// Gives "tv" and 15 digits, 17 characters. It is only as unique as the clock's millisecond, so
// RegistBaroInvoice asks the service whether the key is free.
QString BaroNewMgtKey() { return QStringLiteral("tv") + xNow().toString(QStringLiteral("yyMMddHHmmsszzz")); }

QString BaroStateText(int state) {
  static const char* const kWords[] = {"임시저장", "발행진행", "발행완료", "발행거부", "발행취소"};
  const QString digits = QString::number(state);
  QString text = today();
  // Only the first digit picks the word: 3000 gives index 2, "발행완료", after the date. For 0 or a
  // first digit above 5 the date stands alone.
  const QChar first = digits.at(0);
  if (first >= QLatin1Char('1') && first <= QLatin1Char('5')) text += eTaxSenderU(kWords[first.unicode() - '1']);
  return text;
}

QString BaroRowFailureText(const QString& serviceText, int code) {
  QString t = serviceText.trimmed();
  // Characters the table cannot store become blanks, and the second trim removes those left at the
  // ends. If nothing remains, the code is shown, as in "오류(-5)".
  for (const QChar c : xCP949Unencodable(t)) t.replace(c, QLatin1Char(' '));
  t = t.trimmed();
  if (t.isEmpty()) return QStringLiteral("오류(") + QString::number(code) + QLatin1Char(')');
  // A failure text must not start with a digit, or CheckBaroStates would count it as done.
  if (t.at(0).isDigit()) return QStringLiteral("오류: ") + t;
  return t;
}

bool UploadBaroAttachment(const ETaxSettings& e, const QString& localPath, const QString& remoteName) {
  xFtpAccount account;
  account.host = e.ftpAddress();
  account.user = e.ID;
  account.password = e.PW;
  account.active = false;
  // The login is the member's own ID and password. On failure only the transfer's error is logged;
  // the caller supplies the text for the row.
  const xFtpResult r = xFtpUpload(account, localPath, remoteName);
  if (!r.ok) qWarning().noquote() << QStringLiteral("e-tax attachment upload failed: ") + r.error;
  return r.ok;
}

bool DeleteBaroInvoice(const QString& dataRoot, const QString& key, QString& resultText, QString* trimmedKey,
                       QString* date) {
  const ETaxSettings e = ETaxSettings::Load(dataRoot);
  const QString k = key.trimmed();
  // Both outputs are set before the call, so the caller has the trimmed key after a failure too.
  // No row is changed here; that is left to the caller.
  if (trimmedKey) *trimmedKey = k;
  if (date) date->clear();
  const BaroResult<int> r = GetBaroService_TISoap(e).DeleteTaxInvoice(e.CERTKEY, e.NO, k);
  if (!r.ok()) {
    resultText = r.text;
    return false;
  }
  if (!BaroSucceeded(r.value)) {
    // The flag is needed for the call but not used further, as there is no run to end.
    bool stop = false;
    resultText = errorText(e, r.value, stop);
    return false;
  }
  resultText = today();
  return true;
}

// ---- the sender ------------------------------------------------------------------

ETaxSender::ETaxSender(xDataSet& kvtax, const QString& dataRoot)
    : m_ds(kvtax), m_root(dataRoot.isEmpty() ? xServerPath() : dataRoot) {}

// Call this before filtering or sending, and again after the mark, range or settings change,
// because the later steps read these members.
void ETaxSender::setInputs(const TTaxBaroInputs& in) {
  m_settings = in.Settings;
  m_mark = in.Mark;
  m_markCount = in.MarkCount;
  m_range = in.Range;
  m_rangeCount = in.RangeCount;
}

QString ETaxSender::ResultText() const {
  // Rows passed over appear in neither number, so the two may add up to less than the rows shown.
  return QStringLiteral("전송결과: 완료(") + QString::number(done) + QStringLiteral("), 실패(") +
         QString::number(failed) + QLatin1Char(')');
}

void ETaxSender::showRecords(std::vector<uint32_t> recnos, const char* tag) {
  m_ds.setOrderByName(QString::fromLatin1(tag));
  xShowRecordList(m_ds, std::move(recnos));
  m_ds.table().goTop();
}

int ETaxSender::FilterBaroTargets() {
  xbase::Table& t = m_ds.table();
  // An earlier query is cleared first, so that it cannot hide rows from the search below.
  xbase::clearQuery(t);
  // The mark, or the range while one is in force, on top of the two states.
  std::optional<xbase::Expression> extra;
  // The mark wins over the range. The counts decide, not the contents: with both at 0 every
  // waiting row is taken.
  if (m_markCount > 0)
    extra.emplace(xbase::Condition::equals("KVTAX99", eTaxSenderCp(m_mark)).text(), t.fields(),
                  xbase::Expression::Purpose::Query);
  else if (m_rangeCount > 0 && m_range)
    extra.emplace(m_range->text(), t.fields(), xbase::Expression::Purpose::Query);
  const int fNo = t.fieldIndex("KVTAX01");
  const int fState = t.fieldIndex("KVTAX29");
  std::vector<std::pair<std::string, uint32_t>> rows;
  // In this order rows of equal state lie together, so a seek and a walk to the first different
  // state find them without reading the whole table.
  m_ds.setOrderByName(QStringLiteral("KVTAX29"));
  for (const char* state : {TaxEState::ToRegister, TaxEState::ToUpdate}) {
    const std::string want = eTaxSenderCp(eTaxSenderU(state));
    if (!m_ds.seek(eTaxSenderU(state))) continue;
    for (; !t.eof(); t.skip(1)) {
      const xbase::RecordView v = t.current();
      // A different state ends the walk, while a row outside the mark or range is merely skipped.
      // Swapping the two tests would still read past the block of this state.
      if (rtrim(v.raw(size_t(fState))) != want) break;
      if (extra && !extra->isTrue(v)) continue;
      rows.emplace_back(std::string(v.raw(size_t(fNo))), t.recNo());
    }
  }
  // Sorts by the raw bytes of KVTAX01; rows with the same number follow in record order.
  std::sort(rows.begin(), rows.end());
  std::vector<uint32_t> recnos;
  recnos.reserve(rows.size());
  for (const auto& r : rows) recnos.push_back(r.second);
  showRecords(std::move(recnos), "KVTAX01");
  return int(rows.size());
}

int ETaxSender::FilterLinkedRows() {
  xbase::Table& t = m_ds.table();
  xbase::clearQuery(t);
  const int fState = t.fieldIndex("KVTAX29");
  const std::string want = eTaxSenderCp(eTaxSenderU(TaxEState::Registered));
  std::vector<uint32_t> recnos;
  m_ds.setOrderByName(QStringLiteral("KVTAX29"));
  if (m_ds.seek(eTaxSenderU(TaxEState::Registered))) {
    for (; !t.eof(); t.skip(1)) {
      if (rtrim(t.current().raw(size_t(fState))) != want) break;
      recnos.push_back(t.recNo());
    }
  }
  std::sort(recnos.begin(), recnos.end());
  // The count is taken before the list is moved away. Order 0 is the table's natural order, which
  // matches the sorted record numbers.
  const int n = int(recnos.size());
  m_ds.setOrder(0);
  xShowRecordList(m_ds, std::move(recnos));
  t.goTop();
  return n;
}

// The record numbers are collected before any row is changed. Writing a new KVTAX29 can move a row
// in an index or drop it from the list, so stepping through the live table could miss rows.
std::vector<uint32_t> ETaxSender::shownRows() {
  std::vector<uint32_t> rows;
  xbase::Table& t = m_ds.table();
  for (t.goTop(); !t.eof(); t.skip(1)) rows.push_back(t.recNo());
  return rows;
}

void ETaxSender::SendBaroInvoices(xDataSet& kvtaxb) {
  done = failed = passedOver = 0;
  m_stop.clear();
  xbase::Table& t = m_ds.table();
  const QString toRegister = eTaxSenderU(TaxEState::ToRegister), toUpdate = eTaxSenderU(TaxEState::ToUpdate);
  for (const uint32_t recno : shownRows()) {
    t.goTo(recno);
    // The lock lasts to the end of this pass, so it is held during the service calls and until the
    // outcome is written.
    xRecordLock lock(t, recno);  // read again: another PC may have sent it meanwhile
    const QString state = xTrim(m_ds.fieldText(QStringLiteral("KVTAX29")));
    if (t.eof() || t.deleted() || (state != toRegister && state != toUpdate)) {
      ++passedOver;
      continue;
    }
    TTaxBaro doc = ReadTaxBaro(m_ds);
    LoadBaroLines(doc, kvtaxb, m_settings);
    // A key on a waiting row whose last registration got no answer.
    const bool unanswered = xTrim(m_ds.fieldText(QStringLiteral("KVTAX27"))) == BaroFailureText(BaroFailure::Transport);
    // An earlier unanswered registration is recognised by its text in KVTAX27. If the Transport
    // text is reworded, rows that hold the old one are no longer recognised and get a new key.
    const TBaroOutcome o = state == toRegister
                               ? RegistBaroInvoice(doc, unanswered ? doc.StoredKey.trimmed() : QString())
                               : UpdateBaroInvoice(doc, doc.StoredKey);
    o.ok ? ++done : ++failed;
    // The work in between may have moved the cursor, so the row is found again before writing.
    t.goTo(recno);
    xCommitLocked(t, [&] {
      m_ds.setFieldText(QStringLiteral("KVTAX27"), o.text);
      // Success stores the key and the registered state. An invoice that arrived without its
      // attachment stores the key and waits for an update. An unanswered registration stores the
      // key but keeps its state. Any other failure changes only the text.
      if (o.ok || o.registered || o.unanswered) m_ds.setFieldText(QStringLiteral("KVTAX28"), o.key);
      if (o.ok)
        m_ds.setFieldText(QStringLiteral("KVTAX29"), eTaxSenderU(TaxEState::Registered));
      else if (o.registered)
        m_ds.setFieldText(QStringLiteral("KVTAX29"), toUpdate);
    });
    // Tested after the write, so the row shows why the run ended. The rows behind it keep their
    // state for the next run.
    if (o.stop) {
      m_stop = o.text;
      break;
    }
  }
}

TBaroOutcome ETaxSender::RegistBaroInvoice(const TTaxBaro& doc, const QString& unansweredKey) {
  const ETaxSettings e = ETaxSettings::Load(m_root);
  // Without the shop's own registration nothing can be sent: the run ends.
  if (BaroSupplierBlank(e)) return stopped(BaroSupplierBlankText());
  BaroService_TISoap soap = GetBaroService_TISoap(e);
  if (!unansweredKey.isEmpty()) {
    const BaroResult<int> c = soap.CheckMgtNumIsExists(e.CERTKEY, e.NO, unansweredKey);
    if (!c.ok()) {
      TBaroOutcome o = stopped(c.text);
      o.key = unansweredKey;
      o.unanswered = true;  // still unknown
      return o;
    }
    // A key in use means the earlier registration did arrive, so the invoice is updated under it
    // instead of being registered twice. A free key falls through to a fresh one.
    if (!BaroMgtKeyFree(c.value)) return UpdateBaroInvoice(doc, unansweredKey);
  }
  QString key;
  int answer = 0;
  bool free = false;
  // Normally one pass is enough; the limit keeps a service that refuses every key from holding the
  // run forever. The last answer goes into the error text.
  for (int i = 0; i < 100 && !free; ++i) {
    key = BaroNewMgtKey();
    const BaroResult<int> r = soap.CheckMgtNumIsExists(e.CERTKEY, e.NO, key);
    if (!r.ok()) return stopped(r.text);
    answer = r.value;
    free = BaroMgtKeyFree(answer);
  }
  TBaroOutcome o;
  if (!free) {
    o.text = QStringLiteral("연동번호오류(") + QString::number(answer) + QLatin1Char(')');
    return o;
  }
  return invoiceSent(e, doc, key, soap.RegistTaxInvoice(e.CERTKEY, e.NO, BuildRegistInvoice(doc, e, m_settings, key)),
                     true);
}

TBaroOutcome ETaxSender::UpdateBaroInvoice(const TTaxBaro& doc, const QString& storedKey) {
  const ETaxSettings e = ETaxSettings::Load(m_root);
  if (BaroSupplierBlank(e)) return stopped(BaroSupplierBlankText());
  BaroService_TISoap soap = GetBaroService_TISoap(e);
  const QString key = storedKey.trimmed();
  const BaroResult<int> c = soap.CheckMgtNumIsExists(e.CERTKEY, e.NO, key);
  if (!c.ok()) return stopped(c.text);
  TBaroOutcome o;
  // A free key means the service has no such invoice to update. Only this row fails; the run goes
  // on.
  if (BaroMgtKeyFree(c.value)) {
    o.text = QStringLiteral("연동문서번호없음");
    return o;
  }
  return invoiceSent(e, doc, key, soap.UpdateTaxInvoice(e.CERTKEY, e.NO, BuildUpdateInvoice(doc, e, m_settings, key)),
                     false);
}

// The answer to a registration or update under `key`. A registration left
// without an answer may have arrived: the row keeps its key (`unanswered`).
TBaroOutcome ETaxSender::invoiceSent(const ETaxSettings& e, const TTaxBaro& doc, const QString& key,
                                     const BaroResult<int>& r, bool registration) {
  TBaroOutcome o;
  o.key = key;
  o.date = doc.IssueDate;
  if (!r.ok()) {
    o.text = r.text;
    o.stop = true;
    // Without a host nothing was sent, so that key is not worth keeping. For an update the flag
    // stays false, since its key is already in the row.
    o.unanswered = registration && r.failure != BaroFailure::NoHost;
    return o;
  }
  if (!BaroSucceeded(r.value)) {
    o.text = errorText(e, r.value, o.stop);
    return o;
  }
  return finishSend(e, doc, key);
}

// The invoice is at the service under `key`: without the attachment option
// that is success; with it the statement is written, uploaded and attached,
// and a failure of any of these keeps the key for the next run's update.
TBaroOutcome ETaxSender::finishSend(const ETaxSettings& e, const TTaxBaro& doc, const QString& key) {
  TBaroOutcome o;
  o.key = key;
  o.date = doc.IssueDate;
  // Set before the attachment steps, so each early return below reports the invoice as being at
  // the service.
  o.registered = true;
  if (!e.attachStatement()) {
    o.ok = true;
    o.text = today();
    return o;
  }
  QString why;
  if (!WriteBaroStatement(key, doc, BaroSupplierOf(e), m_settings, m_template, &why)) {
    qWarning().noquote() << QStringLiteral("e-tax statement not written: ") + why;
    o.text = QStringLiteral("첨부파일 전송오류");
    return o;
  }
  // The key is also the remote file name, and the attach call below names the file by it, so the
  // upload has to come first. A failed write or upload fails this row only; an attach call without
  // an answer ends the run.
  if (!UploadBaroAttachment(e, BaroStatementPath(key), key)) {
    o.text = QStringLiteral("첨부파일 전송오류");
    return o;
  }
  const BaroResult<int> r = GetBaroService_TISoap(e).AttachFileByFTP(e.CERTKEY, e.NO, key, key, kDisplayName);
  if (!r.ok()) {
    o.text = r.text;
    o.stop = true;
    return o;
  }
  if (!BaroSucceeded(r.value)) {
    o.text = errorText(e, r.value, o.stop);
    return o;
  }
  o.ok = true;
  o.text = today();
  return o;
}

void ETaxSender::CheckBaroStates() {
  done = failed = passedOver = 0;
  m_stop.clear();
  FilterLinkedRows();
  xbase::Table& t = m_ds.table();
  const QString linked = eTaxSenderU(TaxEState::Registered);
  for (const uint32_t recno : shownRows()) {
    t.goTo(recno);
    xRecordLock lock(t, recno);
    if (t.eof() || t.deleted() || xTrim(m_ds.fieldText(QStringLiteral("KVTAX29"))) != linked) {
      ++passedOver;
      continue;
    }
    QString text, state;
    bool stop = false;
    const ETaxSettings e = ETaxSettings::Load(m_root);
    const BaroResult<TaxInvoiceState> r =
        GetBaroService_TISoap(e).GetTaxInvoiceState(e.CERTKEY, e.NO, xTrim(m_ds.fieldText(QStringLiteral("KVTAX28"))));
    if (!r.ok()) {
      text = r.text;
      stop = true;
    } else {
      // A missing state reads as 0, which gives just the date, counts as done and leaves KVTAX29
      // alone.
      const int s = r.value.BarobillState.value_or(0);
      if (s < 0) {
        // This lookup can fail as well and set stop; the row then counts as failed and the run
        // ends after it is written.
        text = errorText(e, s, stop);
      } else {
        text = BaroStateText(s);
        if (BaroIssued(s)) state = eTaxSenderU(TaxEState::Issued);
      }
    }
    (stop || text.isEmpty() || !text.at(0).isDigit()) ? ++failed : ++done;
    t.goTo(recno);
    xCommitLocked(t, [&] {
      m_ds.setFieldText(QStringLiteral("KVTAX27"), text);
      if (!state.isEmpty()) m_ds.setFieldText(QStringLiteral("KVTAX29"), state);
    });
    if (stop) {
      m_stop = text;
      break;
    }
  }
}

bool ETaxSender::MarkNotIssued(const QString& shownState) {
  xbase::Table& t = m_ds.table();
  if (t.eof() || t.recNo() == 0) return false;
  xRecordLock lock(t, t.recNo());
  // The state is compared under the lock with what the user was shown. If it has changed since,
  // nothing is written and false tells the caller so.
  if (t.deleted() || xTrim(m_ds.fieldText(QStringLiteral("KVTAX29"))) != xTrim(shownState)) return false;
  xCommitLocked(t, [&] { m_ds.setFieldText(QStringLiteral("KVTAX29"), eTaxSenderU(TaxEState::NotIssued)); });
  return true;
}
