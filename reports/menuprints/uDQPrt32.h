#pragma once
// The print of report 2 (TDQPrt32, "DQPRT#32.txt"): the customers in address
// order, grouped by province and district (the first two words of KVM32),
// with a count per district (line 14, after line 13 when the district holds
// more than one customer), per province (lines 8-10) and for the report
// (lines 16-17); lines 18-19 close every page. A province or district name
// is shown once per group and page. Nothing goes to the Excel mode.
#include "menuprints/uDQRepPrint.h"

// The province and district of an address: its first word and the word
// after it (empty when missing).
struct TRegion {
  QString province, district;
};
TRegion xRegionOf(const QString& address);

class TDQPrt32 : public TDQRepPrint {
 public:
  TDQPrt32();

 protected:
  void StartCopy() override;
  void PrintHeader() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  // Clears the display flags that are set and names the groups they hold.
  void nameGroups(TFillList& fill, const QString& province, const QString& district, bool withDistrict);
  QString m_province, m_district;
  bool m_firstRecord = true;
  bool m_showProvince = true, m_showDistrict = true;
  qint64 m_districtCount = 0, m_provinceCount = 0, m_total = 0;
};
