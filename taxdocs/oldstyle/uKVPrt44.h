#pragma once
// The old-style issue lists, printed from the history over the lines of
// EJDOCLST.DBF with the partner of each line looked up in EJDOC.DBF:
//   TKVPrt44 ("KVPRT#44.txt", landscape): in document-number order, with
//     subtotals per document when the subtotal mode is "1";
//   TKVPrt48 ("KVPRT#48.txt", landscape): grouped by partner, with partner
//     subtotals and a count of documents.
// The selection (date kind, optional company) is set on the line table by
// SGListSelection before the print and taken off afterwards.
#include <QString>
#include <functional>
#include <memory>

#include "platform/xbase/Table.h"

#include "reports/uDQPrtFrame.h"

class xDataSet;

// The amounts of one line as both lists print them: with LST20 "Y" the
// stored VAT-inclusive price is converted (price = LST15 / (LST18 + 100) x
// 100, supply = price x LST16, VAT = supply x LST18 / 100, halves to even);
// otherwise LST15, LST17 and LST19 as stored.
struct TSGLineAmounts {
  qint64 Price = 0, Quantity = 0, Supply = 0, Vat = 0;
};
TSGLineAmounts xSGLineAmounts(const xDataSet& lines);

// What a range dialog returned.
struct TSGListRange {
  int Kind = 0;      // 0 cancelled, 1 day, 2 month, 3 period
  QString Date;      // "YYYY.MM.DD" (day, period start) or "YYYY.MM" (month)
  QString End;       // period end
  QString Company;   // trimmed; blank: every partner
  QString DocuMode;  // TFormKVScope02: "1" subtotals per document, "2" none
};

// The titles of the two lists for a range.
QString xSG44Title(const TSGListRange& r);
QString xSG48Title(const TSGListRange& r);

// Sets the selection on the line table for the time of a print: the date
// condition on the joined text date LST10 "." LST11 "." LST12, and when the
// company is found (the first partner whose EJDOC03 begins with it, on tag
// EJDOC03) LST01 equal to its number. Tag `lineTag` is selected and the
// first line made current. Everything comes back when the object goes,
// also after an error. allPartners() is false when a partner was found.
class SGListSelection {
 public:
  SGListSelection(xDataSet& partners, xDataSet& lines, const TSGListRange& range, const QString& lineTag);
  ~SGListSelection();
  SGListSelection(const SGListSelection&) = delete;
  SGListSelection& operator=(const SGListSelection&) = delete;
  bool allPartners() const { return m_all; }

 private:
  xDataSet& m_lines;
  int m_order = 0;
  uint32_t m_recno = 0;
  std::function<bool(const xbase::RecordView&)> m_filter;
  bool m_all = true;
};

class TKVPrt44 : public TDQPrtFrame {
 public:
  TKVPrt44();
  xDataSet* Partners = nullptr;
  xDataSet* Lines = nullptr;
  QString DocuMode = QStringLiteral("2");

 protected:
  xDataSet* ReportTable() const override { return Lines; }
  void StartCopy() override;
  void PrintHeader() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  TFillList sums() const;
  qint64 m_sub17 = 0, m_sub19 = 0, m_tot17 = 0, m_tot19 = 0;
  QString m_prev;
  bool m_top = false, m_subPrinted = false;
};

class TKVPrt48 : public TDQPrtFrame {
 public:
  TKVPrt48();
  xDataSet* Partners = nullptr;
  xDataSet* Lines = nullptr;
  bool AllPartners = true;

 protected:
  xDataSet* ReportTable() const override { return Lines; }
  void StartCopy() override;
  void PrintHeader() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  TFillList sums() const;
  QString m_prevPartner, m_prevNumber;
  qint64 m_p17 = 0, m_p19 = 0, m_t17 = 0, m_t19 = 0;
  int m_pDocs = 0, m_tDocs = 0;
  bool m_top = false;
};
