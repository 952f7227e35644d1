#pragma once
// The lines of one old-style partner in EJDOCLST.DBF without a window: the
// amounts worked out as they are typed, the partner's lines as a key range
// on tag LST01, the last-number hint, saving and deleting a line, and
// printing one document of the partner on the form the settings choose.
#include <QString>
#include <QStringList>
#include <memory>

#include "orderlib/uLibDQPrt.h"

class xDataSet;
class xLoadedRecord;
class TSGFormPrinter;

// ---- amounts as they are typed ---------------------------------------------------

// The texts of the amount fields when one of them is left.
struct TSGLineAmountsIn {
  QString Price, Quantity, Supply, Rate;
  bool Included = false;  // price and supply include VAT
};
// The fields afterwards and the messages to show, in order.
struct TSGLineAmountsOut {
  QString Price, Quantity, Supply, Vat;
  QStringList Messages;
};
// In 64 bits: a price above 2,140,000,000 becomes "0" and a quantity above
// 9,999,999 becomes "0", each with its message; a product price x quantity
// beyond 2,140,000,000 either way makes both "1" (message); a product other
// than 0 is the supply amount, otherwise the typed supply stays, "0" when
// it lies beyond 2,140,000,000 either way (message). VAT: xVatOfGross of
// the supply when included, else supply x rate / 100, halves to even.
TSGLineAmountsOut SGLineAmounts(const TSGLineAmountsIn& in);

// ---- the partner's lines ------------------------------------------------------------

struct TSGLine {
  QString Number;                                                 // LST02
  QString Year, Month, Day;                                       // LST10-LST12
  QString Item, Spec;                                             // LST13, LST14
  qint64 Price = 0, Quantity = 0, Supply = 0, Rate = 0, Vat = 0;  // LST15-LST19
  bool Included = false;                                          // LST20 "Y"
};

class SGItemStore {
 public:
  // `lines` open; `partnerKey` the partner's EJDOC01 as stored.
  SGItemStore(xDataSet& lines, const QString& partnerKey);

  // The LST02 of the last row of tag LST02 over the whole table (text
  // order), before the partner's range is set. Tag LST02 stays selected.
  static QString LastDocumentNumber(xDataSet& lines);
  // Tag LST01 with the partner's key as its range, on the partner's last line.
  void SelectPartner();
  uint32_t Count();
  TSGLine Read() const;

  enum class Result { Done, Refused, BlankItem, Gone };
  // A new line (append) or the current one; every field written, LST01 the
  // partner's key, LST20 "Y" or blank. A line without an item is refused
  // with nothing written (BlankItem): every line stored is printed and
  // counted, and a row without a name explains nothing to the buyer. Text
  // the code page cannot hold is refused with nothing written
  // (RefusedText()); a line another PC deleted meanwhile is Gone. With
  // `loaded` (the line as the screen loaded it) the change is written only
  // while the line is live and as loaded; otherwise Gone, and the loaded
  // record's message says what.
  Result Save(bool append, const TSGLine& line, xLoadedRecord* loaded = nullptr);
  Result Delete();
  QString RefusedText() const { return m_refused; }
  static QString GoneMessage();
  static QString BlankItemMessage();  // "품목을 공백으로 입력하면 안됩니다."

 private:
  xDataSet& m_lines;
  QString m_key;
  QString m_refused;
};

// ---- printing a document -------------------------------------------------------------

// The key of tag LST01 of a partner's document: partner key and number
// (upper case), each at its 10 bytes.
QString xSGDocumentKey(const QString& partnerKey, const QString& number);

// The line table restricted to exactly one document of one partner for
// the time of a print; afterwards the partner's range comes back, on the
// line that was current (or, after restoreToFirst(), on the partner's first
// line), also after an error.
class SGDocumentSelection {
 public:
  SGDocumentSelection(xDataSet& lines, const QString& partnerKey, const QString& number);
  ~SGDocumentSelection();
  SGDocumentSelection(const SGDocumentSelection&) = delete;
  SGDocumentSelection& operator=(const SGDocumentSelection&) = delete;
  bool Found() const { return m_found; }
  void restoreToFirst() { m_toFirst = true; }

 private:
  xDataSet& m_lines;
  QString m_partner;
  uint32_t m_recno = 0;
  bool m_eof = false;
  bool m_found = false;
  bool m_toFirst = false;
};

// The printer of a tax invoice by SGS_SFORM ("0" TKVPrt45, "1" TKVPrt41,
// "2" TKVPrt43, "3" TKVPrt47) and of a statement by SGS_GFORM ("1"
// TKVPrt42, "0" and "2" TKVPrt46); nullptr for other values.
std::unique_ptr<TSGFormPrinter> xSGTaxInvoicePrinter(const QString& sform);
std::unique_ptr<TSGFormPrinter> xSGStatementPrinter(const QString& gform);

QString xSGBlankNumberMessage();  // "문서번호가 공백이면 안됩니다."
QString xSGNoDocumentMessage();   // "해당하는 문서번호가 없습니다."

// What the prompt gave and what the screen holds for one print.
struct TSGPrintRequest {
  bool Statement = false;
  QString Number, Date, Kind;
  QString PartnerKey;
  TSGSet Settings;
};
// Prints the partner's document: a blank number or one the partner does
// not have gives its message; otherwise the form of the settings prints
// exactly the partner's lines of that number. `partners` stands on the
// partner. The line table comes back on the partner's lines afterwards
// (on the line that was current for a tax invoice, on the first for a
// statement), also after an engine error, whose message is shown. True
// when a printer ran.
bool xSGPrintDocument(const TSGPrintRequest& request, xDataSet& partners, xDataSet& lines);
