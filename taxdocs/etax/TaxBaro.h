#pragma once
// A tax document as the e-tax service gets it: the record TTaxBaro that
// the send run fills for each KVTAX.DBF row, its lines and sums read
// through TaxDocLines (the same reader as every printout), the TaxInvoice
// built from it for a registration or an update, and the statement text
// file attached to an invoice.
//
//   TTaxBaro doc = ReadTaxBaro(kvtax);              // the current header row
//   LoadBaroLines(doc, kvtaxb, settings);           // KVTAXB.DBF with its tag
//   const TaxInvoice inv = BuildRegistInvoice(doc, etax, settings, key);
//   if (etax.attachStatement()) WriteBaroStatement(key, doc, settings, templateLines);
#include <QString>
#include <QStringList>

#include "etax/ETaxSettings.h"
#include "etax/TI.h"
#include "orderlib/uLibDQPrt.h"
#include "orderlib/xShopSupplier.h"

class xDataSet;

// Slots 1 to 20 hold the document's lines in order, without gaps; slot 21
// the one-line summary of the whole document.
inline constexpr int kBaroSlots = 21;
inline constexpr int kBaroSummarySlot = 21;

struct TTaxBaro {
  QString DocNo;          // KVTAX01
  QString BuyerComp;      // KVTAX05
  QString BuyerCeo;       // KVTAX06
  QString BuyerAddr1;     // KVTAX07
  QString BuyerAddr2;     // KVTAX08
  QString BuyerUp;        // KVTAX09, business type
  QString BuyerJong;      // KVTAX10, business item
  QString BuyerNo;        // KVTAX04, with hyphens
  QString BuyerContact;   // KVTAX24
  QString BuyerMobile;    // KVTAX25
  QString BuyerEmail;     // KVTAX26
  QString IssueKind;      // KVTAX21, "영수" or "청구"
  QString IssueDate;      // KVTAX02, "YYYY.MM.DD"
  QString PayKind;        // KVTAX23
  QString SendState;      // KVTAX29
  QString Etc1;           // KVTAX19
  QString Etc2;           // KVTAX20
  QString StoredKey;      // KVTAX28, the management key of a registered document
  qint64 HeadSupply = 0;  // KVTAX13, the summary slot's supply amount
  qint64 HeadTax = 0;     // KVTAX14, the summary slot's tax

  qint64 SumSupply = 0;
  qint64 SumTax = 0;
  qint64 SumTotal = 0;
  int LineCount = 0;
  TLibArray<QString, kBaroSlots> LineDate;  // "YYYYMMDD"
  TLibArray<QString, kBaroSlots> LineItem;
  TLibArray<QString, kBaroSlots> LineSpec;
  TLibArray<qint64, kBaroSlots> LineQty;
  TLibArray<qint64, kBaroSlots> LinePrice;
  TLibArray<qint64, kBaroSlots> LineSupply;
  TLibArray<qint64, kBaroSlots> LineTax;
};

// The header fields of KVTAX.DBF's current row (lines and sums empty).
TTaxBaro ReadTaxBaro(xDataSet& kvtax);

// Clears the slots and sums and loads the document's lines from KVTAXB.DBF
// (open with its tag KVTAXB01): slot n the n-th line found by the keys
// "1".."9", "A".."K", dated the document's date, item and size (규격) trimmed,
// the supply part of a VAT-inclusive line and the unit-price formulas of
// SGS_ORGDAN and SGS_NEWDAN (a quantity of 0 keeps the stored price); the
// sums over the lines; slot 21 the summary: the first item (+ " 외" +
// (count - 1) + "건" with two lines or more, the size then empty),
// quantity 1, price and supply KVTAX13, tax KVTAX14.
void LoadBaroLines(TTaxBaro& doc, xDataSet& kvtaxb, const TSGSet& settings);

// The invoice of a registration under a new management key: the supplier
// from the e-tax settings, the buyer from the document, the lines of slots
// 1..LineCount when SGS_DETOK is "Y", otherwise the summary slot alone.
TaxInvoice BuildRegistInvoice(const TTaxBaro& doc, const ETaxSettings& etax, const TSGSet& settings,
                              const QString& mgtKey);
// The invoice of an update under the stored key: as a registration, but a
// line's quantity and unit price are left out where the form does not show
// them (SGS_ZEROHIDE with 0, SGS_DETOK "N" on a " 외" summary, SGS_NODANS),
// and its amount and tax where SGS_ZEROBUGA hides a row of zeros.
TaxInvoice BuildUpdateInvoice(const TTaxBaro& doc, const ETaxSettings& etax, const TSGSet& settings,
                              const QString& storedKey);

// ---- the statement attachment ------------------------------------------------------

// The attachment's template, "KVPRT#T5.TXT" in the data root's sys folder:
// its first 80 lines (index 0 = the file's first line). False, after the
// loader's message, when it is missing or unreadable.
bool LoadBaroStatementTemplate(QStringList& lines);

// The attachment file of a key: the program folder's DOC/<key>.TXT.
QString BaroStatementPath(const QString& key);

// The supplier of the attachment: the shop's own registration as the
// invoice carries it (the e-tax account settings), never the print
// settings' supplier block. The number in the form "123-45-67890".
using TBaroSupplier = TxShopRegistration;
TBaroSupplier BaroSupplierOf(const ETaxSettings& etax);
// The supplier block a paper document prints (orderlib/xShopSupplier.h)
// with the registration of these account settings.
TSGSet xShopSupplier(const TSGSet& print, const ETaxSettings& account);
// True when the account settings name no supplier (number blank or the
// shipped "000-00-00000", or company blank): nothing may be sent, since the invoice and its attachment would
// name nobody.
bool BaroSupplierBlank(const ETaxSettings& etax);
// The refusal of a send without a supplier (fits KVTAX27).
QString BaroSupplierBlankText();

// Writes DOC/<key>.TXT anew (the DOC folder made when missing): the
// template's lines 1 to 60, up to the first line holding ".EOF" (not
// written), each filled with the document's tokens; CP949 with CR LF,
// under a temporary name and then renamed. Lines past the template's end
// are empty. The lines of slots 1..LineCount are listed whatever SGS_DETOK
// says, one a row; with more lines than the template has rows, its last
// row holds the rest as one ("<item> 외 n건", their supply and tax), and
// rows past the lines print blank. The supplier placeholders (".FRNO" to ".FRJONG")
// take `supplier`. False, with the reason in `error`, for a key that is
// blank or could leave the folder, a blank supplier, or a file that cannot
// be written.
bool WriteBaroStatement(const QString& key, const TTaxBaro& doc, const TBaroSupplier& supplier, const TSGSet& settings,
                        const QStringList& templateLines, QString* error = nullptr);
