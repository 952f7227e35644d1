#pragma once
// TFormKVPrt3SQuick (" 세금계산서"): tax invoices on plain A4 paper, one
// invoice a page in two copies - the buyer's above in navy, the supplier's
// 522 pixels below in red - from a preview the user prints from.
//
// The page model is plain data: label name -> text, the lower copy's
// names with "QRLabel_" for "QRLabel". The layout is the shared A4
// painter's geometry (forms/xA4Form.h); the lines come from TaxDocLines.
// A document of five or more lines in detail mode gets no page: its four
// rows would understate the invoice. Such documents are named in one
// message after the preview.
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "forms/TaxDocLines.h"
#include "forms/xA4Form.h"
#include "orderlib/uLibDQPrt.h"

class QWidget;
class xDataSet;
struct TTaxQuickJob;

class TFormKVPrt3SQuick {
 public:
  static QString Caption() { return QStringLiteral(" 세금계산서"); }
  // The lower copy's distance below the upper one, in design pixels.
  static constexpr double CopyOffset = 522;

  // Inputs, set by the caller.
  QWidget* Owner = nullptr;
  QString Mode = QStringLiteral("TAX");
  xDataSet* Head = nullptr;   // KVTAX.DBF, on the row to print (or narrowed to the marked rows)
  xDataSet* Lines = nullptr;  // KVTAXB.DBF with its tag KVTAXB01
  bool Selection = false;
  int Pages = 1;
  TSGSet Settings;

  void TakeJob(const TTaxQuickJob& job);

  // ---- working state ----
  // The sums and the four slots emptied.
  void ClearQuickLines();
  // The document's lines into the four slots (marker after the last when
  // SGS_SSPCOK is "Y"); false when it has more than four (nothing placed).
  bool LoadQuickLines(const QString& number);
  // The one-line summary ("<first item> 외<n-1>건") with the header amounts.
  void LoadQuickSummary(const QString& number, const QString& issueDate, qint64 supply, qint64 vat);
  const std::vector<TTaxLine>& Slots() const { return m_slots; }
  qint64 SupplySum() const { return m_supply; }
  qint64 TaxSum() const { return m_tax; }
  qint64 TotalSum() const { return m_supply + m_tax; }

  // Both copies of the current KVTAX.DBF row into `page`; false (page left
  // empty, the number noted) for an itemised document of five or more lines.
  bool FillQuickPage(TA4Values& page);

  // The pages of the run: up to Pages rows from the current one (with the
  // selection from the first), each passed-over document counting as one
  // of them. A table without a row gives one empty invoice.
  QVector<TA4Values> CollectPages();

  // The documents the last run passed over (numbers, trimmed).
  const QStringList& PassedOver() const { return m_passed; }

  // The layout: both copies' boxes, rules, texts and labels.
  static const TA4Form& Layout();
  // Draws one page model through any painter in design pixels.
  static void PaintPage(QPainter& p, const TA4Values& page);

  // The run: collects the pages, opens the preview (the user prints from
  // it), then names the documents passed over. True when printed.
  bool Preview();

 private:
  void setBoth(TA4Values& page, const QString& name, const QString& value) const;

  TaxDocLines m_doc;
  std::vector<TTaxLine> m_slots;
  qint64 m_supply = 0, m_tax = 0;
  QStringList m_passed;
};

// Registers "TFormKVPrt3SQuick" in the receiver registry.
void RegisterTaxQuickLayout();
