/*
 * Works out the amounts of a typed line, reads, stores and deletes a partner's lines in the line
 * table, and prints one of the partner's documents. The line table's order, key range and current
 * record are shared state: Read, Save without append and Delete act on the record the table stands
 * on, so SelectPartner or the screen must place it first. Printing narrows the same table to one
 * document through SGDocumentSelection, whose destructor brings the partner's range back.
 */
#include "oldstyle/SGItemStore.h"

#include <cmath>

#include "oldstyle/uKVPrt41.h"
#include "oldstyle/uKVPrt42.h"
#include "oldstyle/uKVPrt43.h"
#include "oldstyle/uKVPrt45.h"
#include "oldstyle/uKVPrt46.h"
#include "oldstyle/uKVPrt47.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xUniqueKeys.h"
#include "tables/xScope.h"
#include "tax/uKVTaxDocument.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"

namespace {

// The limit itself still passes; only values past it on either side are refused.
bool beyond(qint64 v) { return v > kTaxPriceLimit || v < -kTaxPriceLimit; }

qint64 sgItemStoreAmountOf(const xDataSet& ds, const char* field) {
  return qint64(std::llround(ds.table().number(std::string_view(field))));
}

}  // namespace

// ---- amounts -------------------------------------------------------------------------

TSGLineAmountsOut SGLineAmounts(const TSGLineAmountsIn& in) {
  TSGLineAmountsOut out;
  out.Price = in.Price;
  out.Quantity = in.Quantity;
  out.Supply = in.Supply;
  // A negative price passes: returns and discounts are typed that way.
  if (xTaxAmountOf(out.Price) > kTaxPriceLimit) {
    out.Messages << kTaxPriceTooLarge();
    out.Price = QStringLiteral("0");
  }
  // Only the upper side is tested, so a negative quantity passes like a negative price.
  if (xTaxAmountOf(out.Quantity) > kTaxQuantityLimit) {
    out.Messages << kTaxQuantityTooLarge();
    out.Quantity = QStringLiteral("0");
  }
  // Taken from the corrected texts: a price just reset to "0" gives a product of 0, and the typed
  // supply is then kept. Price and quantity both at their upper limits give about 2.14e16, which
  // 64 bits hold.
  qint64 product = xTaxAmountOf(out.Price) * xTaxAmountOf(out.Quantity);
  // Beyond the range either way the supply field could not be stored.
  if (beyond(product)) {
    // Example: 3,000,000 x 1,000 = 3,000,000,000 is too large, so price, quantity and supply all
    // come out as "1".
    out.Messages << kTaxAmountTooLarge();
    out.Price = QStringLiteral("1");
    out.Quantity = QStringLiteral("1");
    product = 1;
  }
  // A product of 0 means price or quantity counts as 0, so a line can carry a supply amount typed
  // by hand.
  if (product != 0) {
    out.Supply = QString::number(product);
  } else if (beyond(xTaxAmountOf(out.Supply))) {
    out.Messages << kTaxAmountTooLarge();
    out.Supply = QStringLiteral("0");
  }
  const qint64 supply = xTaxAmountOf(out.Supply);
  // The rate counts only for a supply without VAT: 10,000 at rate 10 gives 1,000. It is worked out
  // last, from the supply as corrected above.
  const qint64 vat = in.Included ? xVatOfGross(supply) : xTaxVatExclusive(supply, xStrToInt(in.Rate));
  out.Vat = QString::number(vat);
  return out;
}

// ---- the partner's lines ----------------------------------------------------------------

SGItemStore::SGItemStore(xDataSet& lines, const QString& partnerKey)
    : m_lines(lines), m_key(xPadLeft(xTrim(partnerKey), 10)) {}

// Drops any range so the whole table is searched, and leaves it that way: SelectPartner has to
// follow before lines are shown or edited. In text order "9" comes after "10", so the result is a
// hint and not the highest number.
QString SGItemStore::LastDocumentNumber(xDataSet& lines) {
  lines.setOrderByName(QStringLiteral("LST02"));
  xClearScope(lines);
  lines.table().goBottom();
  return lines.table().eof() ? QString() : lines.fieldText(QStringLiteral("LST02"));
}

// The tag's key is partner plus number, so the 10-byte partner key as both ends of the range takes
// in all the partner's documents.
void SGItemStore::SelectPartner() {
  m_lines.setOrderByName(QStringLiteral("LST01"));
  xSetScope(m_lines, m_key, m_key);
  m_lines.table().goBottom();
}

uint32_t SGItemStore::Count() { return xVisibleCountInOrder(m_lines); }

// At the end of the table the result is an empty line with zero amounts. Item and specification
// come trimmed, number and date parts as stored.
TSGLine SGItemStore::Read() const {
  TSGLine l;
  if (m_lines.table().eof()) return l;
  auto text = [this](const char* f) { return m_lines.fieldText(QString::fromLatin1(f)); };
  l.Number = text("LST02");
  l.Year = text("LST10");
  l.Month = text("LST11");
  l.Day = text("LST12");
  l.Item = xTrim(text("LST13"));
  l.Spec = xTrim(text("LST14"));
  l.Price = sgItemStoreAmountOf(m_lines, "LST15");
  l.Quantity = sgItemStoreAmountOf(m_lines, "LST16");
  l.Supply = sgItemStoreAmountOf(m_lines, "LST17");
  l.Rate = sgItemStoreAmountOf(m_lines, "LST18");
  l.Vat = sgItemStoreAmountOf(m_lines, "LST19");
  l.Included = xYes(text("LST20"));
  return l;
}

QString SGItemStore::GoneMessage() {
  return QStringLiteral("다른 컴퓨터에서 이미 삭제된 자료입니다.\r\r저장하지 않았습니다.");
}

QString SGItemStore::BlankItemMessage() { return QStringLiteral("품목을 공백으로 입력하면 안됩니다."); }

SGItemStore::Result SGItemStore::Save(bool append, const TSGLine& line, xLoadedRecord* loaded) {
  if (xIsBlank(line.Item)) return Result::BlankItem;
  // All typed texts are tested together before the first write, so a refusal never leaves a
  // half-written line.
  m_refused = xCP949Unencodable(line.Number + line.Year + line.Month + line.Day + line.Item + line.Spec);
  if (!m_refused.isEmpty()) return Result::Refused;
  xbase::Table& t = m_lines.table();
  // One writer serves the new line, the checked change and the plain change, so a field added here
  // reaches all three.
  auto write = [&] {
    m_lines.setFieldText(QStringLiteral("LST01"), m_key);
    m_lines.setFieldText(QStringLiteral("LST02"), line.Number.toUpper());
    m_lines.setFieldText(QStringLiteral("LST10"), line.Year);
    m_lines.setFieldText(QStringLiteral("LST11"), line.Month);
    m_lines.setFieldText(QStringLiteral("LST12"), line.Day);
    m_lines.setFieldText(QStringLiteral("LST13"), line.Item);
    m_lines.setFieldText(QStringLiteral("LST14"), line.Spec);
    t.replace("LST15", double(line.Price));
    t.replace("LST16", double(line.Quantity));
    t.replace("LST17", double(line.Supply));
    t.replace("LST18", double(line.Rate));
    t.replace("LST19", double(line.Vat));
    m_lines.setFieldText(QStringLiteral("LST20"), line.Included ? QStringLiteral("Y") : QString());
  };
  if (append) {
    xLockedWrite(t, xWriteTo::NewRecord, write);
    return Result::Done;
  }
  if (loaded && loaded->loaded()) {
    // The comparison with the line as loaded comes before the write, so another user's change is
    // not overwritten.
    if (loaded->check(m_lines) != xLoadedRecord::State::Same) return Result::Gone;
    try {
      xCommitLocked(t, write);
    } catch (...) {
      // A failed write gives up the loaded record's hold before the error goes on to the caller.
      loaded->release();
      throw;
    }
    return Result::Done;
  }
  if (t.eof()) return Result::Gone;
  xRecordLock lock(t, t.recNo());
  // Tested again under the lock, because another PC may have deleted the line or, by renumbering
  // the partner, given it another LST01 since it was shown.
  if (t.deleted() || xPadLeft(m_lines.fieldText(QStringLiteral("LST01")), 10) != m_key) return Result::Gone;
  xCommitLocked(t, write);
  return Result::Done;
}

SGItemStore::Result SGItemStore::Delete() {
  xbase::Table& t = m_lines.table();
  if (t.eof()) return Result::Gone;
  {
    // The lock lives only in this block and is gone before the table moves on.
    xRecordLock lock(t, t.recNo());
    if (t.deleted()) return Result::Gone;
    xCommitLocked(t, [&] { t.deleteRecord(); });
  }
  // The next line becomes current; after deleting the last one, the table goes back to the line
  // that is now last.
  t.skip(1);
  if (t.eof()) t.goBottom();
  return Result::Done;
}

// ---- printing ----------------------------------------------------------------------------

QString xSGDocumentKey(const QString& partnerKey, const QString& number) {
  // Must match what Save stores, which is why the number is upper-cased: partner "12" and number
  // "a7" give "12" padded left to 10, then "A7" padded right to 10.
  return xPadLeft(xTrim(partnerKey), 10) + xPadRight(xTrimRight(number).toUpper(), 10);
}

SGDocumentSelection::SGDocumentSelection(xDataSet& lines, const QString& partnerKey, const QString& number)
    : m_lines(lines), m_partner(xPadLeft(xTrim(partnerKey), 10)) {
  // The position is noted before the order and range change, since goTop below moves the table.
  xbase::Table& t = lines.table();
  m_eof = t.eof();
  m_recno = t.recNo();
  lines.setOrderByName(QStringLiteral("LST01"));
  // The whole key: partner and number, each at its 10 bytes, so "5" never
  // takes "50" and one partner's number never another's lines.
  const QString key = xSGDocumentKey(partnerKey, number);
  xSetScope(lines, key, key);
  t.goTop();
  m_found = !t.eof();
}

SGDocumentSelection::~SGDocumentSelection() {
  // An exception leaving a destructor would end the program, so an engine error while restoring is
  // dropped here.
  try {
    m_lines.setOrderByName(QStringLiteral("LST01"));
    xSetScope(m_lines, m_partner, m_partner);
    xbase::Table& t = m_lines.table();
    if (m_toFirst)
      t.goTop();
    else if (m_eof)
      t.goBottom();
    else
      t.goTo(m_recno);
  } catch (const std::exception&) {
  }
}

std::unique_ptr<TSGFormPrinter> xSGTaxInvoicePrinter(const QString& sform) {
  if (sform == QLatin1String("0")) return std::make_unique<TKVPrt45>();
  if (sform == QLatin1String("1")) return std::make_unique<TKVPrt41>();
  if (sform == QLatin1String("2")) return std::make_unique<TKVPrt43>();
  if (sform == QLatin1String("3")) return std::make_unique<TKVPrt47>();
  return nullptr;
}

std::unique_ptr<TSGFormPrinter> xSGStatementPrinter(const QString& gform) {
  if (gform == QLatin1String("1")) return std::make_unique<TKVPrt42>();
  if (gform == QLatin1String("0") || gform == QLatin1String("2")) return std::make_unique<TKVPrt46>();
  return nullptr;
}

QString xSGBlankNumberMessage() { return QStringLiteral("문서번호가 공백이면 안됩니다."); }
QString xSGNoDocumentMessage() { return QStringLiteral("해당하는 문서번호가 없습니다."); }

bool xSGPrintDocument(const TSGPrintRequest& r, xDataSet& partners, xDataSet& lines) {
  if (xIsBlank(r.Number)) {
    xMessage(xSGBlankNumberMessage());
    return false;
  }
  try {
    // Declared before the printer, so the printer is destroyed first. On an exception the range is
    // restored before the handler below shows its message.
    SGDocumentSelection selection(lines, r.PartnerKey, r.Number);
    // Set before the search result is tested, so a statement whose number is not found also ends
    // on the partner's first line.
    if (r.Statement) selection.restoreToFirst();
    if (!selection.Found()) {
      xMessage(xSGNoDocumentMessage());
      return false;
    }
    std::unique_ptr<TSGFormPrinter> printer = r.Statement
                                                  ? xSGStatementPrinter(r.Settings.value(QStringLiteral("SGS_GFORM")))
                                                  : xSGTaxInvoicePrinter(r.Settings.value(QStringLiteral("SGS_SFORM")));
    // A form setting outside the known values ends here without a message.
    if (!printer) return false;
    printer->Partners = &partners;
    printer->Lines = &lines;
    printer->RangeChoice = false;
    printer->Kind = r.Kind;
    printer->Date = r.Date;
    printer->Number = xTrimRight(r.Number).toUpper();
    printer->Settings = r.Settings;
    // Print's own result is passed on, so a document with more lines than the form has rows also
    // gives false.
    return printer->Print(r.Statement ? QStringLiteral("거래명세서 인쇄") : QStringLiteral("세금계산서 인쇄"));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return false;
  }
}
