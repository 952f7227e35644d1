#pragma once
// TFormKVSaupSeek (" 빠른검색"): finds a business partner in the
// business-registration data EJDOC.DBF by part of its registration number,
// representative, company or identity (EJDOC65), or by "/" + owner number,
// and hands back the 14 texts of the chosen row. The main window's
// SeekPartner creates it by class name, runs it and reads partnerTexts().
#include "shell/xHandOff.h"
#include "tax/uKVQuickSeek.h"

// The 14 texts of the current EJDOC.DBF row in the order of TPartnerTexts:
// EJDOC01, EJDOC12, EJDOC34 as stored; EJDOC04, EJDOC03, EJDOC05, EJDOC06,
// EJDOC07, EJDOC09, EJDOC24 trimmed; EJDOC25 as stored; EJDOC26 trimmed;
// EJDOC31 as stored; EJDOC32 trimmed.
TPartnerTexts xPartnerTextsOf(const xDataSet& ejdoc);

class TFormKVSaupSeek : public TxQuickSeek, public IxPartnerSeek {
  Q_OBJECT
 public:
  explicit TFormKVSaupSeek(QWidget* parent = nullptr);

  TPartnerTexts partnerTexts() const override { return m_result; }

 protected:
  void openTable(xDataSet& ds) override;
  QString numberTag() const override { return QStringLiteral("EJDOC01"); }
  QString numberMissingText() const override;
  QString searchField(int) const override { return QStringLiteral("EJDOC65"); }
  bool removesDash(int) const override { return true; }
  QList<xGridColumn> gridColumns() const override;
  void takeResult() override;

 private:
  TPartnerTexts m_result;
};
