#pragma once
// TFormKVTaxSeek (" 빠른검색"): finds a tax document in KVTAX.DBF by part of
// its number, business number or company (choice 1, KVTAX65), by part of
// its issue date (choice 2, KVTAX02), or by "/" + partner number (tag
// KVTAX03). The list screen jumps to the chosen record; the entry screen
// copies the partner of an earlier document.
//
// While the caller has a range in force (count above 0) only the range's
// documents are searched, and when the dialog closes, either way, the range
// is applied again to the caller's table (or no filter when it had none).
#include <optional>

#include "tax/uKVQuickSeek.h"

struct TTaxSeekResult {
  uint32_t RecNo = 0;
  // As stored: KVTAX03, KVTAX04, KVTAX22, KVTAX34.
  QString PartnerNo, BizNo, PartnerKind, SubBizNo;
  // Trimmed: KVTAX05 ... KVTAX10, KVTAX19, KVTAX20, KVTAX24 ... KVTAX26.
  QString Company, Representative, Address1, Address2, BizType, BizItem, Remark1, Remark2, Contact, Mobile, Email;
};

// The result fields of the current KVTAX.DBF row.
TTaxSeekResult xTaxSeekResultOf(xDataSet& kvtax);

class TFormKVTaxSeek : public TxQuickSeek {
  Q_OBJECT
 public:
  explicit TFormKVTaxSeek(QWidget* parent = nullptr);

  // The caller's range: its count (0: none) and condition. The condition is
  // copied.
  void setRange(int count, const std::optional<xbase::Condition>& condition);
  // The caller's table, whose range is applied again when the dialog closes.
  void setCallerTable(xDataSet* caller) { m_caller = caller; }
  const TTaxSeekResult& seekResult() const { return m_result; }

 protected:
  void openTable(xDataSet& ds) override;
  QString numberTag() const override { return QStringLiteral("KVTAX03"); }
  QString numberMissingText() const override;
  QString searchField(int choice) const override;
  bool removesDash(int choice) const override { return choice == 0; }
  QList<xGridColumn> gridColumns() const override;
  std::optional<xbase::Condition> baseCondition() const override;
  void takeResult() override;
  bool selectsTextOnNone() const override { return true; }
  void closing(int result) override;
  void showEvent(QShowEvent* e) override;

 private:
  int m_rangeCount = 0;
  std::optional<xbase::Condition> m_range;
  xDataSet* m_caller = nullptr;
  TTaxSeekResult m_result;
};
