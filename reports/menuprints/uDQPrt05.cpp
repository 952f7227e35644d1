#include "menuprints/uDQPrt05.h"

#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

TDQPrt05::TDQPrt05() : TDQRepPrint({QStringLiteral("DQPrt#05.txt"), 14, QStringLiteral("DQPrt#05"), 10}) {}

xDataSet* TDQPrt05::ReportTable() const { return &m_dqg; }

void TDQPrt05::BeforeRun() {
  m_sums.clear();
  if (Table && Table->active()) {
    xbase::Table& h = Table->table();
    const int f04 = h.fieldIndex("DQH04"), f06 = h.fieldIndex("DQH06"), f10 = h.fieldIndex("DQH10");
    xScanVisible(*Table, [&](const xbase::RecordView& r) {
      auto& s = m_sums[std::string(r.raw(size_t(f04)))];
      s.first += xRawNumber(r, f06);
      s.second += xRawNumber(r, f10);
    });
  }
  try {
    OpenDQGTable(xServerPath(), m_dqg, false);
    m_dqg.setOrderByName(QStringLiteral("DQG01"));
    m_dqg.table().goTop();
  } catch (const std::exception& e) {
    m_dqg.close();
    xEngineErrorMessage(e);
  }
}

void TDQPrt05::AfterRun() { m_dqg.close(); }

void TDQPrt05::PrintDetail() {
  ++Seq;
  const QString code = xDQAsRead(m_dqg, "DQG01");
  qint64 qty = 0, amount = 0;
  if (!xIsBlank(code)) {
    const auto it = m_sums.find(m_dqg.table().rawField(m_dqg.table().fieldIndex("DQG01")));
    if (it != m_sums.end()) {
      qty = it->second.first;
      amount = it->second.second;
    }
  }
  m_qty += qty;
  m_amount += amount;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 3), QStringLiteral("순번")},
      {QStringLiteral(".H02"), xTrimRight(code), QStringLiteral("약명")},
      {QStringLiteral(".H05"), xTrimRight(xDQAsRead(m_dqg, "DQG02")), QStringLiteral("제품명")},
      {QStringLiteral(".H07"), xDQMask(xDQNum(m_dqg, "DQG03"), QStringLiteral("99,999")), QStringLiteral("판매단가")},
      {QStringLiteral(".H09"), xTrimRight(xDQAsRead(m_dqg, "DQG05")), QStringLiteral("구분")},
      {QStringLiteral(".H06"), xDQMask(qty, QStringLiteral("999,999")), QStringLiteral("갯수")},
      {QStringLiteral(".H10"), xDQMask(amount, QStringLiteral("999,999,999")), QStringLiteral("판매금액")},
  };
  PrintNext(7, fill);
  PrintNext(8, fill);
  ExcelRow(fill);
}

void TDQPrt05::PrintFooter() {
  const TFillList fill{{QStringLiteral(".SUMEA"), xDQMask(m_qty, QStringLiteral("999,999")), QString()},
                       {QStringLiteral(".SUMCOST"), xDQMask(m_amount, QStringLiteral("999,999,999")), QString()}};
  for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
}
