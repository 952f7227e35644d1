#include "tax/uKVTaxDocument.h"

#include <algorithm>

#include <cmath>
#include <optional>
#include <vector>

#include "customers/KVDaysLogic.h"
#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xRound.h"
#include "text/xText.h"
#include "text/xYesNo.h"

QString kTaxPriceTooLarge() { return QStringLiteral("단가의 최대범위(21억)를 넘어섰습니다."); }
QString kTaxAmountTooLarge() { return QStringLiteral("공급가액의 최대범위(21억)를 넘어섰습니다."); }
QString kTaxQuantityTooLarge() { return QStringLiteral("수량의 최대범위(9,999,999)를 넘어섰습니다."); }

qint64 xTaxAmountOf(const QString& text) {
  const QString digits = xDigitsOnly(text, true);
  const bool negative = digits.startsWith(QLatin1Char('-'));
  const QString d = (negative ? digits.mid(1) : digits).left(18);
  const qint64 v = d.isEmpty() ? 0 : d.toLongLong();
  return negative ? -v : v;
}

qint64 xTaxVatExclusive(qint64 amount, int rate) { return xDivRoundHalfEven(amount * rate, 100); }

bool TTaxLineRow::blank() const { return xIsBlank(Name); }

TaxDocument::TaxDocument(const TSGSet& settings) : m_settings(settings) {}

void TaxDocument::ResetLines() { Lines.fill(TTaxLineRow()); }

void TaxDocument::ResetNew(const QString& number) {
  Header = TTaxHeader();
  Header.Number = number;
  Header.Date = xDateToStr(xToday());
  Header.Issue = QString::fromUtf8(TaxIssue::Claim);
  Header.EState = QString::fromUtf8(TaxEState::ToRegister);
  ResetLines();
}

QString TaxDocument::ComputeLineAmount(int n) {
  TTaxLineRow& r = row(n);
  // Both factors are limited (price 2,140,000,000, quantity 9,999,999), so
  // the product fits 64 bits.
  const qint64 amount = r.Quantity * r.Price;
  if (amount > kTaxPriceLimit) {
    r.Amount = 1;
    return kTaxAmountTooLarge();
  }
  r.Amount = amount;
  return QString();
}

QString TaxDocument::LeavePrice(int n, const QString& text) {
  TTaxLineRow& r = row(n);
  QString message;
  r.Price = xTaxAmountOf(text);
  if (r.Price > kTaxPriceLimit) {
    message = kTaxPriceTooLarge();
    r.Price = 0;
  }
  const QString amount = ComputeLineAmount(n);
  if (message.isEmpty()) message = amount;
  ComputeLineVat(n);
  return message;
}

QString TaxDocument::LeaveQuantity(int n, const QString& text) {
  TTaxLineRow& r = row(n);
  QString message;
  r.Quantity = xStrToInt(text);
  if (r.Quantity > kTaxQuantityLimit) {
    message = kTaxQuantityTooLarge();
    r.Quantity = 0;
  }
  const QString amount = ComputeLineAmount(n);
  if (message.isEmpty()) message = amount;
  ComputeLineVat(n);
  return message;
}

void TaxDocument::SetInclusive(int n, bool inclusive) {
  row(n).Inclusive = inclusive;
  ComputeLineVat(n);
}

void TaxDocument::ComputeLineVat(int n) {
  TTaxLineRow& r = row(n);
  if (!xTaxVatOn(m_settings))
    r.Vat = 0;
  else if (r.Inclusive)
    r.Vat = xVatOfGross(r.Amount);
  else
    r.Vat = xTaxVatExclusive(r.Amount, xTaxVatRate(m_settings));
  ComputeTotals();
}

void TaxDocument::ComputeTotals() {
  qint64 supply = 0, tax = 0;
  for (const TTaxLineRow& r : Lines) {
    // A row without an item is not stored, so it adds nothing.
    if (r.blank()) continue;
    supply += xTaxLineSupply(xYN(r.Inclusive), r.Amount, r.Vat);
    tax += r.Vat;
  }
  Header.Supply = supply;
  Header.Vat = tax;
  Header.Total = supply + tax;
}

void TaxDocument::ComputeBalance() {
  if (Header.Previous > 0) Header.Balance = Header.Total + Header.Previous - Header.Paid;
}

void TaxDocument::EnterDate(int n) {
  TTaxLineRow& r = row(n);
  if (r.Date.isEmpty() || r.Date.at(0) == QLatin1Char(' ')) r.Date = Header.Date;
}

void TaxDocument::LeaveName(int n) {
  const TTaxLineRow& r = row(n);
  if (!r.Name.isEmpty() && r.Name != QLatin1String(" ")) EnterDate(n);
}

// ---- tables ------------------------------------------------------------------------

namespace {

qint64 amountField(xDataSet& ds, const char* field) {
  return qint64(std::llround(ds.table().number(std::string_view(field))));
}

const QString kLineTag = QStringLiteral("KVTAXB01");

}  // namespace

bool xSeekTaxLine(xDataSet& lines, const QString& number, const QString& key) {
  lines.setOrderByName(kLineTag);
  xbase::Table& t = lines.table();
  const QString want = xTaxNumberKey(number) + key;
  lines.seek(want);
  if (!t.eof() && (t.deleted() || !t.isVisible(t.current()))) t.skip(1);
  return !t.eof() &&
         xTaxNumberKey(lines.fieldText(QStringLiteral("KVTAXB01"))) + lines.fieldText(QStringLiteral("KVTAXB02")) ==
             want;
}

std::vector<uint32_t> xTaxLinesOf(xDataSet& lines, const QString& number) {
  std::vector<uint32_t> out;
  xbase::Table& t = lines.table();
  const QString want = xTaxNumberKey(number);
  for (int k = 1; k <= kTaxLines; ++k) {
    // A number may hold a key twice when an older program stopped halfway.
    if (!xSeekTaxLine(lines, number, xTaxLineKey(k))) continue;
    const QString keyed = want + xTaxLineKey(k);
    for (; !t.eof(); t.skip(1)) {
      if (xTaxNumberKey(lines.fieldText(QStringLiteral("KVTAXB01"))) + lines.fieldText(QStringLiteral("KVTAXB02")) !=
          keyed)
        break;
      if (!t.deleted() && t.isVisible(t.current())) out.push_back(t.recNo());
    }
  }
  return out;
}

QString xLoadTaxDocument(xDataSet& head, xDataSet& lines, TaxDocument& doc) {
  auto text = [&](const char* f) { return head.fieldText(QString::fromLatin1(f)); };
  auto trimmed = [&](const char* f) { return xTrim(text(f)); };
  TTaxHeader& h = doc.Header;
  h = TTaxHeader();
  h.Number = trimmed("KVTAX01");
  h.Date = text("KVTAX02");
  h.PartnerNo = trimmed("KVTAX03");
  h.BizNo = text("KVTAX04");
  h.SubBizNo = text("KVTAX34");
  h.Company = trimmed("KVTAX05");
  h.Representative = trimmed("KVTAX06");
  h.Address1 = trimmed("KVTAX07");
  h.Address2 = trimmed("KVTAX08");
  h.BizType = trimmed("KVTAX09");
  h.BizItem = trimmed("KVTAX10");
  h.Remark1 = trimmed("KVTAX19");
  h.Remark2 = trimmed("KVTAX20");
  h.Contact = trimmed("KVTAX24");
  h.Mobile = trimmed("KVTAX25");
  h.Email = trimmed("KVTAX26");
  h.Issue = text("KVTAX21");
  h.Payment = text("KVTAX23");
  h.EState = text("KVTAX29");
  h.Registered = text("KVTAX22") == QLatin1String(TaxPartnerKind::Registered);
  h.Supply = amountField(head, "KVTAX13");
  h.Vat = amountField(head, "KVTAX14");
  h.Total = amountField(head, "KVTAX15");
  h.Previous = amountField(head, "KVTAX16");
  h.Paid = amountField(head, "KVTAX17");
  h.Balance = amountField(head, "KVTAX18");
  doc.ResetLines();
  const QString number = xTaxNumberKey(text("KVTAX01"));
  const uint32_t headRec = head.table().recNo();
  int row = 0;
  for (int k = 1; k <= kTaxLines; ++k) {
    if (!xSeekTaxLine(lines, number, xTaxLineKey(k))) continue;
    TTaxLineRow& r = doc.row(++row);
    r.Date = lines.fieldText(QStringLiteral("KVTAXB03"));
    if (r.Date.isEmpty()) r.Date = QString::fromLatin1(xEmptyDate);
    r.Name = xTrim(lines.fieldText(QStringLiteral("KVTAXB04")));
    r.Spec = xTrim(lines.fieldText(QStringLiteral("KVTAXB05")));
    r.Price = amountField(lines, "KVTAXB06");
    r.Quantity = amountField(lines, "KVTAXB07");
    r.Unit = xTrim(lines.fieldText(QStringLiteral("KVTAXB11")));
    r.Amount = amountField(lines, "KVTAXB08");
    r.Vat = amountField(lines, "KVTAXB10");
    r.Inclusive = xYes(lines.fieldText(QStringLiteral("KVTAXB09")));
    // A ticked box on loading counts as a click: the VAT of an inclusive
    // line is computed again.
    if (r.Inclusive) doc.ComputeLineVat(row);
  }
  head.table().goTo(headRec);
  return number;
}

// ---- the writer -----------------------------------------------------------------

QString TaxDocumentWriter::duplicateQuestion() {
  return QStringLiteral(
      "문서번호는\r중복되어서는 안됩니다.!\r\r새로운 문서번호를 자동으로 부여한 후\r저장하겠습니까 ?");
}
QString TaxDocumentWriter::duplicateMessage() { return QStringLiteral("문서번호는\r중복되어서는 안됩니다.!"); }
QString TaxDocumentWriter::blankMessage() { return QStringLiteral("문서번호가\r공백이면 안됩니다.!"); }

QString TaxDocumentWriter::NewDocumentNumber() { return NextDocumentNumber(m_head); }

namespace {

// The first text of the document CP949 cannot hold, with its characters; "" when all can.
QString unencodable(const TaxDocument& doc) {
  const TTaxHeader& h = doc.Header;
  QStringList texts = {h.Number,   h.Date,     h.PartnerNo, h.BizNo,   h.SubBizNo, h.Company, h.Representative,
                       h.Address1, h.Address2, h.BizType,   h.BizItem, h.Remark1,  h.Remark2, h.Contact,
                       h.Mobile,   h.Email,    h.Issue,     h.Payment, h.EState};
  for (const TTaxLineRow& r : doc.Lines) texts << r.Date << r.Name << r.Spec << r.Unit;
  for (const QString& t : texts) {
    const QString bad = xCP949Unencodable(t);
    if (!bad.isEmpty()) return bad;
  }
  return QString();
}

// The live header row holding the number, other than `except`; 0 when none.
uint32_t liveHeaderOf(xDataSet& head, const QString& key, uint32_t except) {
  xDataSetState keep(head);
  head.setOrderByName(QStringLiteral("KVTAX01"));
  xbase::Table& t = head.table();
  head.seek(key);
  for (; !t.eof(); t.skip(1)) {
    if (xTaxNumberKey(head.fieldText(QStringLiteral("KVTAX01"))) != key) break;
    if (!t.deleted() && t.recNo() != except) return t.recNo();
  }
  return 0;
}

}  // namespace

TaxDocumentWriter::Outcome TaxDocumentWriter::Save(TaxDocument& doc, Mode mode, uint32_t recNo,
                                                   const QString& oldNumber, bool newNumberAgreed) {
  m_message.clear();
  auto refuse = [this](Outcome outcome, const QString& text) {
    m_message = text;
    return outcome;
  };
  if (xTrim(doc.Header.Number).isEmpty()) return refuse(Outcome::BlankNumber, blankMessage());
  if (const QString bad = unencodable(doc); !bad.isEmpty())
    return refuse(Outcome::Refused, QStringLiteral("'%1' 문자는 사용할 수 없습니다.").arg(bad));
  // A document with lines carries their sums, whatever was typed over the
  // totals; one without lines keeps the amounts typed in its header.
  if (std::any_of(doc.Lines.begin(), doc.Lines.end(), [](const TTaxLineRow& r) { return !r.blank(); })) {
    doc.ComputeTotals();
    doc.ComputeBalance();
  }
  xbase::Table& head = m_head.table();
  xAppendLock lock(head);
  // The loaded row's lock, when its check left it held and no write took
  // it over, goes with the save.
  const xLoadedRelease loadedLock(m_loaded);
  // What a dead program left half-done is finished before the numbers and
  // lines are read.
  const QString root = xActionRootOf(head);
  xbase::Table& lines = m_lines.table();
  const xActionTables tables = xActionTablesOf(root, {&head, &lines});
  xFinishActions(root, tables);
  QString key = xTaxNumberKey(xTrim(doc.Header.Number));
  if (mode == Mode::New && liveHeaderOf(m_head, key, 0)) {
    // Agreed: the next number, drawn under the lock.
    if (newNumberAgreed) {
      const QString next = NewDocumentNumber();
      if (next.isEmpty()) return refuse(Outcome::NoNumber, kTaxNumberTooLong());
      doc.Header.Number = next;
      key = xTaxNumberKey(next);
    }
    // The question is the window's, asked with the lock let go.
    if (liveHeaderOf(m_head, key, 0)) {
      lock.release();
      return refuse(Outcome::AskNewNumber, duplicateQuestion());
    }
  } else if (mode != Mode::New) {
    // The row is written only while it is live and as the window loaded it;
    // the check's lock stays for the write.
    if (m_loaded) {
      recNo = m_loaded->recNo();
      if (m_loaded->check(m_head) != xLoadedRecord::State::Same) return refuse(Outcome::Elsewhere, m_loaded->message());
    } else {
      head.goTo(recNo);
      if (head.eof() || head.deleted())
        return refuse(Outcome::Elsewhere,
                      xLoadedRecord::deletedMessage(QStringLiteral("세금계산서 ") + xTrim(oldNumber)));
    }
    if (liveHeaderOf(m_head, key, recNo)) return refuse(Outcome::Duplicate, duplicateMessage());
  }
  const QString oldKey = mode == Mode::New ? key : xTaxNumberKey(oldNumber);
  if (mode != Mode::New) {
    // What a program dying on this document left half-done (its journal
    // still locked a moment after the row) is finished before it is
    // written again; a document it changed is the clerk's to look at again.
    std::optional<xRecordLock> rowLock;
    if (!m_loaded) rowLock.emplace(head, recNo);
    if (xFinishActions(root, tables, {{xActionTableName(root, head), recNo}}) > 0) {
      if (m_loaded && m_loaded->check(m_head) != xLoadedRecord::State::Same)
        return refuse(Outcome::Elsewhere, m_loaded->message());
      head.goTo(recNo);
      if (head.eof() || head.deleted())
        return refuse(Outcome::Elsewhere,
                      xLoadedRecord::deletedMessage(QStringLiteral("세금계산서 ") + xTrim(oldNumber)));
    }
  }
  // The header and its lines are one action: a program killed between two
  // of the writes leaves a journal that the next save or deletion of any
  // document finishes, so that no header stands over lines that do not
  // add up to it. Lines under the number being saved that belong to no
  // live document (left by an older program) would show as this
  // document's lines: they go first.
  xJournalAction action(root, QStringLiteral("taxdoc"));
  action.setSubject(QStringLiteral("세금계산서 ") + key.trimmed());
  xRecordLocks edits;
  if (mode == Mode::New || oldKey != key)
    for (uint32_t r : xTaxLinesOf(m_lines, key)) {
      lines.goTo(r);
      action.takeDelete(lines);
    }
  const size_t headerWrite = action.writes().size();
  if (mode == Mode::New) {
    head.appendBlank();
    writeHeader(doc, key);
    action.takeAppend(head);
  } else {
    edits.edit(head, recNo);
    writeHeader(doc, key);
    action.takeChange(head);
  }
  planLines(action, edits, doc, mode, oldKey, key);
  action.run(tables);
  head.goTo(mode == Mode::New ? action.appended(headerWrite) : recNo);
  return Outcome::Saved;
}

void TaxDocumentWriter::writeHeader(const TaxDocument& doc, const QString& key) {
  const TTaxHeader& h = doc.Header;
  xbase::Table& t = m_head.table();
  m_head.setFieldText(QStringLiteral("KVTAX01"), key);
  m_head.setFieldText(QStringLiteral("KVTAX02"), h.Date);
  m_head.setFieldText(QStringLiteral("KVTAX03"), xPadLeft(xTrim(h.PartnerNo), 10));
  m_head.setFieldText(QStringLiteral("KVTAX04"), h.BizNo);
  m_head.setFieldText(QStringLiteral("KVTAX34"), h.SubBizNo);
  m_head.setFieldText(QStringLiteral("KVTAX05"), h.Company);
  m_head.setFieldText(QStringLiteral("KVTAX06"), h.Representative);
  m_head.setFieldText(QStringLiteral("KVTAX07"), h.Address1);
  m_head.setFieldText(QStringLiteral("KVTAX08"), h.Address2);
  m_head.setFieldText(QStringLiteral("KVTAX09"), h.BizType);
  m_head.setFieldText(QStringLiteral("KVTAX10"), h.BizItem);
  m_head.setFieldText(QStringLiteral("KVTAX19"), h.Remark1);
  m_head.setFieldText(QStringLiteral("KVTAX20"), h.Remark2);
  m_head.setFieldText(QStringLiteral("KVTAX24"), h.Contact);
  m_head.setFieldText(QStringLiteral("KVTAX25"), h.Mobile);
  m_head.setFieldText(QStringLiteral("KVTAX26"), h.Email);
  m_head.setFieldText(QStringLiteral("KVTAX21"), h.Issue);
  m_head.setFieldText(QStringLiteral("KVTAX23"), h.Payment);
  m_head.setFieldText(QStringLiteral("KVTAX29"), h.EState);
  m_head.setFieldText(QStringLiteral("KVTAX22"),
                      QString::fromLatin1(h.Registered ? TaxPartnerKind::Registered : TaxPartnerKind::Typed));
  const std::pair<const char*, qint64> amounts[] = {{"KVTAX13", h.Supply}, {"KVTAX14", h.Vat},
                                                    {"KVTAX15", h.Total},  {"KVTAX16", h.Previous},
                                                    {"KVTAX17", h.Paid},   {"KVTAX18", h.Balance}};
  for (const auto& [f, v] : amounts) t.replace(std::string_view(f), double(v));
  m_head.setFieldText(QStringLiteral("KVTAX65"), xTaxSearchText(key, h.BizNo, h.Company));
}

void TaxDocumentWriter::planLines(xJournalAction& action, xRecordLocks& edits, const TaxDocument& doc, Mode mode,
                                  const QString& oldKey, const QString& newKey) {
  xbase::Table& t = m_lines.table();
  int written = 0;
  for (int i = 1; i <= kTaxLines; ++i) {
    const TTaxLineRow& r = doc.row(i);
    const QString k = xTaxLineKey(i);
    // A new document's number holds no line of its own (stale ones are
    // deleted by the same action).
    const bool found = mode == Mode::Change && xSeekTaxLine(m_lines, oldKey, k);
    if (r.blank()) {
      if (found) action.takeDelete(t);
      continue;
    }
    const QString key = xTaxLineKey(++written);
    if (found)
      edits.edit(t, t.recNo());
    else
      t.appendBlank();
    m_lines.setFieldText(QStringLiteral("KVTAXB01"), newKey);
    m_lines.setFieldText(QStringLiteral("KVTAXB02"), key);
    m_lines.setFieldText(QStringLiteral("KVTAXB03"), r.Date);
    m_lines.setFieldText(QStringLiteral("KVTAXB04"), r.Name);
    m_lines.setFieldText(QStringLiteral("KVTAXB05"), r.Spec);
    m_lines.setFieldText(QStringLiteral("KVTAXB11"), r.Unit);
    m_lines.setFieldText(QStringLiteral("KVTAXB09"), xYN(r.Inclusive));
    t.replace("KVTAXB06", double(r.Price));
    t.replace("KVTAXB07", double(r.Quantity));
    t.replace("KVTAXB08", double(r.Amount));
    t.replace("KVTAXB10", double(r.Vat));
    if (found)
      action.takeChange(t);
    else
      action.takeAppend(t);
  }
}
