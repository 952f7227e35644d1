#include "quote/QuoteStore.h"

#include <cmath>
#include <optional>
#include <string>

#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xLoadedRecord.h"
#include "tables/xScope.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xRound.h"
#include "widgets/xEdit.h"

namespace {

const QString kLineChars = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTU");

qint64 quoteStoreAmountOf(const xbase::Table& t, const char* field) {
  return static_cast<qint64>(std::llround(t.number(field)));
}

void quoteStorePutAmount(xbase::Table& t, const char* field, qint64 value) {
  t.replace(field, static_cast<double>(value));
}

// Texts were checked against the code page before anything is written.

}  // namespace

QString xQuoteModeCaption(QuoteMode mode) {
  switch (mode) {
    case QuoteMode::New:
      return QStringLiteral("신규");
    case QuoteMode::Copy:
      return QStringLiteral("복사");
    case QuoteMode::Change:
      break;
  }
  return QStringLiteral("수정");
}

QChar xQuoteLineChar(int n) { return (n >= 1 && n <= kQuoteLines) ? kLineChars.at(n - 1) : QChar(); }

qint64 xQuoteAmount(const QString& text) {
  const QString t = xTrim(text);
  qint64 v = 0;
  int digits = 0;
  bool negative = false;
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (i == 0 && c == QLatin1Char('-')) {
      negative = true;
      continue;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char(' ')) continue;
    if (!c.isDigit() || c.unicode() > 127) break;
    if (digits < 18) {
      v = v * 10 + (c.unicode() - '0');
      ++digits;
    }
  }
  return negative ? -v : v;
}

bool xQuoteSlotKept(const TGJSRec& slot) { return slot.Quantity != 0 && !xIsBlank(slot.Name); }

bool xQuoteCarriesVat(const QString& vatMode) {
  const QString mode = xTrim(vatMode);
  return mode == QStringLiteral("포함") || mode == QStringLiteral("별도");
}

int xQuoteVatRate(const QString& vatMode) { return xQuoteCarriesVat(vatMode) ? 10 : 0; }

TQuoteTotals RecalcQuoteTotals(const TQuoteSlots& quoteSlots, const QString& vatMode) {
  qint64 g = 0;
  for (const TGJSRec& s : quoteSlots)
    if (xQuoteSlotKept(s)) g += s.Price * s.Quantity;
  return xQuoteTotals(g, vatMode);
}

TQuoteTotals xQuoteTotals(qint64 g, const QString& vatMode) {
  TQuoteTotals out;
  const QString mode = xTrim(vatMode);
  if (mode == QStringLiteral("포함")) {
    out.Vat = xDivRoundHalfEven(g, 11);  // G - G / 11 x 10 = G / 11
    out.Supply = g - out.Vat;
  } else if (mode == QStringLiteral("별도")) {
    out.Vat = xDivRoundHalfEven(g, 10);
    out.Supply = g;
  } else {
    out.Supply = g;
  }
  out.Total = out.Supply + out.Vat;
  return out;
}

QuoteStore::QuoteStore(xDataSet& quotes, xDataSet& lines) : m_quotes(quotes), m_lines(lines) {}

QString QuoteStore::NextQuoteNumber() {
  return xNextNumberAfterHighest(m_quotes, QStringLiteral("KVGJ01"), QStringLiteral("KVGJ01"), 10);
}

std::vector<uint32_t> QuoteStore::LineRecNos(const QString& number) {
  std::vector<uint32_t> out;
  xDataSetState keep(m_lines);
  xClearScope(m_lines);
  m_lines.setOrderByName(QStringLiteral("KVGJS01"));
  const xbase::Table& t = m_lines.table();
  for (int n = 1; n <= kQuoteLines; ++n)
    if (m_lines.seek(number + xQuoteLineChar(n)) && !t.eof()) out.push_back(t.recNo());
  return out;
}

TQuoteSlots QuoteStore::LoadQuoteLines(const QString& number) {
  TQuoteSlots quoteSlots;
  xDataSetState keep(m_lines);
  xClearScope(m_lines);
  m_lines.setOrderByName(QStringLiteral("KVGJS01"));
  const xbase::Table& t = m_lines.table();
  for (int n = 1; n <= kQuoteLines; ++n) {
    TGJSRec& s = quoteSlots[size_t(n - 1)];
    if (!(m_lines.seek(number + xQuoteLineChar(n)) && !t.eof())) continue;
    s.Name = xTrim(m_lines.fieldText(QStringLiteral("KVGJS02")));
    s.Spec = xTrim(m_lines.fieldText(QStringLiteral("KVGJS03")));
    s.Price = quoteStoreAmountOf(t, "KVGJS04");
    s.Quantity = quoteStoreAmountOf(t, "KVGJS05");
    s.Amount = quoteStoreAmountOf(t, "KVGJS06");
  }
  return quoteSlots;
}

TQuoteHeader QuoteStore::ReadHeader() {
  TQuoteHeader h;
  xbase::Table& t = m_quotes.table();
  if (t.eof()) return h;
  h.Number = xPadLeft(xTrim(m_quotes.fieldText(QStringLiteral("KVGJ01"))), 10);
  h.Date = m_quotes.fieldText(QStringLiteral("KVGJ02"));
  h.Customer = xTrim(m_quotes.fieldText(QStringLiteral("KVGJ04")));
  h.Person = xTrim(m_quotes.fieldText(QStringLiteral("KVGJ05")));
  h.VatMode = xTrim(m_quotes.fieldText(QStringLiteral("KVGJ12")));
  h.Supply = quoteStoreAmountOf(t, "KVGJ07");
  h.Vat = quoteStoreAmountOf(t, "KVGJ10");
  h.Total = quoteStoreAmountOf(t, "KVGJ11");
  h.Remarks = xFromCP949(QByteArray::fromStdString(t.memo("KVGJ88")));
  return h;
}

QString QuoteStore::DuplicateQuestion() {
  return QStringLiteral(
      "문서번호는\r중복되어서는 안됩니다.!\r\r새로운 문서번호를 자동으로 부여한 후\r저장하겠습니까 ?");
}

QuoteStore::SaveResult QuoteStore::SaveQuote(QuoteMode& mode, TQuoteHeader& header, const TQuoteSlots& quoteSlots,
                                             bool newNumberAgreed) {
  xbase::Table& q = m_quotes.table();
  // The header's fields with the remarks (a memo, written with the record
  // by the action).
  auto writeHeader = [&] {
    m_quotes.setFieldText(QStringLiteral("KVGJ02"), header.Date);
    m_quotes.setFieldText(QStringLiteral("KVGJ03"), QString());
    m_quotes.setFieldText(QStringLiteral("KVGJ04"), header.Customer);
    m_quotes.setFieldText(QStringLiteral("KVGJ05"), header.Person);
    m_quotes.setFieldText(QStringLiteral("KVGJ06"), QString());
    quoteStorePutAmount(q, "KVGJ07", header.Supply);
    m_quotes.setFieldText(QStringLiteral("KVGJ12"), header.VatMode);
    quoteStorePutAmount(q, "KVGJ10", header.Vat);
    quoteStorePutAmount(q, "KVGJ11", header.Total);
    const QByteArray memo = xToCP949(header.Remarks);
    q.replace("KVGJ88", std::string_view(memo.constData(), size_t(memo.size())));
  };

  const TQuoteTotals totals = RecalcQuoteTotals(quoteSlots, header.VatMode);
  header.Supply = totals.Supply;
  header.Vat = totals.Vat;
  header.Total = totals.Total;

  QString texts = header.Number + header.Date + header.Customer + header.Person + header.VatMode + header.Remarks;
  for (const TGJSRec& s : quoteSlots) texts += s.Name + s.Spec;
  m_message.clear();
  m_refused = xCP949Unencodable(texts);
  if (!m_refused.isEmpty()) {
    m_message = TxEdit::refusedTextMessage(m_refused);
    return SaveResult::Refused;
  }

  xClearScope(m_lines);
  m_lines.setOrderByName(QStringLiteral("KVGJS01"));
  xbase::Table& l = m_lines.table();
  const QString root = xActionRootOf(q);
  const xActionTables tables = xActionTablesOf(root, {&q, &l});
  // The header and its lines are one action: a program killed between two
  // of the writes leaves a journal that the next save or deletion of any
  // quote finishes, so that no header stands over lines that do not add up
  // to it.
  xJournalAction action(root, QStringLiteral("quote"));
  xRecordLocks edits;
  const bool isNew = mode != QuoteMode::Change;
  std::optional<xAppendLock> lock;
  uint32_t quoteRecNo = 0;
  if (isNew) {
    header.Number = xPadLeft(xTrim(header.Number), 10);
    lock.emplace(q);
    // What a dead program left half-done is finished before the numbers are read.
    xFinishActions(root, tables);
    // A taken number: the question is the window's, asked with the lock
    // let go; agreed, the number after the highest at this moment.
    switch (xClaimNumber(*lock, m_quotes, QStringLiteral("KVGJ01"), header.Number, 10, newNumberAgreed)) {
      case xNumberClaim::Ask:
        m_message = DuplicateQuestion();
        return SaveResult::AskNewNumber;
      case xNumberClaim::Exhausted:
        m_message = QStringLiteral("문서번호가 이미 존재하여\r\r다음번호를 부여하려고 하였으나 문제가 발생하였습니다.");
        return SaveResult::Refused;
      case xNumberClaim::Free:
        break;
    }
    // Lines left under the number by no live quote are not this quote's.
    for (int n = 1; n <= kQuoteLines; ++n)
      if (m_lines.seek(header.Number + xQuoteLineChar(n)) && !l.eof()) action.takeDelete(l);
    q.appendBlank();
    m_quotes.setFieldText(QStringLiteral("KVGJ01"), header.Number);
    writeHeader();
    action.takeAppend(q);
  } else {
    // Written only while the quote is live and as the dialog loaded it;
    // what a program dying on it left half-done is finished first, and a
    // quote it changed is the clerk's to look at again.
    std::optional<xRecordLock> rowLock;
    const bool live = m_loaded ? m_loaded->check(m_quotes) == xLoadedRecord::State::Same : !(q.eof() || q.deleted());
    if (live) {
      quoteRecNo = m_loaded ? m_loaded->recNo() : q.recNo();
      if (!m_loaded) rowLock.emplace(q, quoteRecNo);
      if (xFinishActions(root, tables, {{xActionTableName(root, q), quoteRecNo}}) > 0 && m_loaded &&
          m_loaded->check(m_quotes) != xLoadedRecord::State::Same) {
        m_message = m_loaded->message();
        return SaveResult::Elsewhere;
      }
      q.goTo(quoteRecNo);
    }
    if (!live || q.eof() || q.deleted()) {
      m_message = m_loaded && m_loaded->state() != xLoadedRecord::State::Same
                      ? m_loaded->message()
                      : xLoadedRecord::deletedMessage(QStringLiteral("견적서 ") + xTrim(header.Number));
      if (m_loaded) m_loaded->release();
      return SaveResult::Elsewhere;
    }
    edits.edit(q, quoteRecNo);
    writeHeader();
    action.takeChange(q);
  }
  const size_t headerWrite = action.writes().size() - (isNew ? 1 : 0);

  int k = 0;
  for (int n = 1; n <= kQuoteLines; ++n) {
    const TGJSRec& s = quoteSlots[size_t(n - 1)];
    const QString key = header.Number + xQuoteLineChar(n);
    // A new quote's number holds no line of its own (the stale ones go
    // in the same action).
    const bool found = !isNew && m_lines.seek(key) && !l.eof();
    if (!xQuoteSlotKept(s)) {
      // A line taken off the screen (quantity 0, or its name blanked)
      // leaves the table; later lines move up over its key.
      if (found) action.takeDelete(l);
      continue;
    }
    ++k;
    if (found)
      edits.edit(l, l.recNo());
    else
      l.appendBlank();
    m_lines.setFieldText(QStringLiteral("KVGJS01"), header.Number);
    m_lines.setFieldText(QStringLiteral("KVGJS02"), s.Name);
    m_lines.setFieldText(QStringLiteral("KVGJS03"), s.Spec);
    quoteStorePutAmount(l, "KVGJS04", s.Price);
    quoteStorePutAmount(l, "KVGJS05", s.Quantity);
    quoteStorePutAmount(l, "KVGJS06", s.Price * s.Quantity);
    m_lines.setFieldText(QStringLiteral("KVGJS07"), QString(xQuoteLineChar(k)));
    if (found)
      action.takeChange(l);
    else
      action.takeAppend(l);
  }
  // The quote stands once its action is journaled (finished by whoever
  // comes next if this program stops): a save repeated after an engine
  // error writes it again as a change.
  auto standing = [&] {
    if (isNew && quoteRecNo == 0 && action.journaled()) quoteRecNo = action.appended(headerWrite);
    if (quoteRecNo == 0) return;
    mode = QuoteMode::Change;
    q.goTo(quoteRecNo);
    // What is written is what a repeated save checks against.
    if (m_loaded) m_loaded->load(m_quotes, QStringLiteral("견적서 ") + xTrim(header.Number), m_loaded->titles());
  };
  action.setSubject(QStringLiteral("견적서 ") + xTrim(header.Number));
  try {
    action.run(tables);
    lock.reset();
  } catch (...) {
    if (m_loaded) m_loaded->release();
    try {
      standing();
    } catch (...) {
    }
    throw;
  }
  standing();
  return SaveResult::Saved;
}

void QuoteStore::DeleteQuote() {
  xbase::Table& q = m_quotes.table();
  if (q.eof()) return;
  const uint32_t row = q.recNo();
  xRecordLock lock(q, row);
  xClearScope(m_lines);
  m_lines.setOrderByName(QStringLiteral("KVGJS01"));
  xbase::Table& l = m_lines.table();
  // What a program dying on the quote left half-done first; then the
  // header and its lines go in one action.
  const QString root = xActionRootOf(q);
  const xActionTables tables = xActionTablesOf(root, {&q, &l});
  xFinishActions(root, tables, {{xActionTableName(root, q), row}});
  q.goTo(row);
  if (q.deleted()) return;
  const QString number = xPadLeft(xTrim(m_quotes.fieldText(QStringLiteral("KVGJ01"))), 10);
  xJournalAction action(root, QStringLiteral("quotedel"));
  action.setSubject(QStringLiteral("견적서 ") + xTrim(number));
  action.takeDelete(q);
  for (int n = 1; n <= kQuoteLines; ++n)
    if (m_lines.seek(number + xQuoteLineChar(n)) && !l.eof()) action.takeDelete(l);
  action.run(tables);
  q.goTo(row);
}

bool QuoteStore::FindQuote(const QString& text, bool matchCase, bool anywhere, bool fromStart) {
  xbase::Table& t = m_quotes.table();
  const uint32_t start = t.recNo();
  const bool startEof = t.eof();
  const QString wanted = matchCase ? xTrim(text) : xTrim(text).toUpper();
  if (fromStart)
    t.goTop();
  else
    t.skip(1);
  for (; !t.eof(); t.skip(1)) {
    QString record = xPadRight(m_quotes.fieldText(QStringLiteral("KVGJ01")), 10) +
                     xPadRight(m_quotes.fieldText(QStringLiteral("KVGJ02")), 10) +
                     xPadRight(m_quotes.fieldText(QStringLiteral("KVGJ04")), 24) +
                     xPadRight(m_quotes.fieldText(QStringLiteral("KVGJ05")), 10);
    record = xTrim(record);
    if (!matchCase) record = record.toUpper();
    if (anywhere ? record.contains(wanted) : record == wanted) return true;
  }
  if (startEof)
    t.goTo(t.recCount() + 1);
  else
    t.goTo(start);
  return false;
}

QString QuoteStore::FoundText() const {
  return xTrim(m_quotes.fieldText(QStringLiteral("KVGJ04"))) + QStringLiteral(" (") +
         xTrim(m_quotes.fieldText(QStringLiteral("KVGJ01"))) + QStringLiteral(")");
}
