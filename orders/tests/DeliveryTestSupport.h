#pragma once
// Fixtures of the delivery, cancelled-order and repair tests: orders with
// priced slots, history rows with their keys, and the actions of the
// delivery subsystem registered for the test's lifetime.
#include <QString>
#include <vector>

#include "BoardTestSupport.h"
#include "print/xPageSetupSeam.h"
#include "shell/xHandOff.h"
#include "testsupport/TestHome.h"
#include "delivery/uDQDayRepair.h"

namespace dtest {

using namespace btest;

// The delivery screens registered while the object lives.
struct Registered {
  Registered() { RegisterDeliveryScreens(); }
  ~Registered() {
    for (const char* a :
         {"TFormDQDayBD", "TFormDQDay.Popup1", "TFormDQDay.Popup4", "TFormDQDay.Popup5", "TFormDQDay.Popup6",
          "TFormDQDay.SpeedButtonHis", "TFormDQDay.SpeedButtonMisu", "TFormDQDay.SpeedButtonAuto"})
      xRegisterAction(QString::fromLatin1(a), {});
    xRegisterScreen(QStringLiteral("TFormDQDayBDItem"), {});
  }
};

// A history row of an order's slot with the keys the order window writes.
struct Line {
  QString orderNo;
  QString slot;
  QString customerNo;
  QString time = QStringLiteral("11:30");
  QString date = QStringLiteral("2025.03.08");
  qint64 amount = 0;
};

inline void addLines(const std::vector<Line>& lines) {
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, true);
  for (const Line& l : lines) {
    dqh.table().appendBlank();
    dqh.setFieldText("DQH01", l.date);
    dqh.setFieldText("DQH02", xPadLeft(l.customerNo, 10));
    dqh.setFieldText("DQH03", l.slot);
    dqh.setFieldText("DQH08", l.time);
    dqh.setFieldText("DQH1Q", l.orderNo);
    dqh.table().replace("DQH10", static_cast<double>(l.amount));
    dqh.table().commit();
  }
}

// The live history rows of an order number (slot letter order).
struct HistoryRow {
  QString slot, person, date, time, number;
  qint64 amount = 0;
  uint32_t recno = 0;
};
inline std::vector<HistoryRow> historyOf(const QString& orderNo) {
  std::vector<HistoryRow> out;
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, false);
  dqh.setOrderByName("DQH1Q");
  xbase::Table& t = dqh.table();
  for (dqh.seek(xPadRight(orderNo, 11)); !t.eof(); t.skip()) {
    if (dqh.fieldText("DQH1Q") != orderNo) break;
    out.push_back({dqh.fieldText("DQH03"), dqh.fieldText("DQH12"), dqh.fieldText("DQH13"), dqh.fieldText("DQH14"),
                   dqh.fieldText("DQH1Q"), static_cast<qint64>(t.number("DQH10")), t.recNo()});
  }
  return out;
}

// One field of a customer.
inline double guestValue(const QString& no, const char* field) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  if (!dqm.seek(xPadLeft(no, 10))) return -1;
  return dqm.table().number(field);
}

// Sets fields of the day table's row `recno` (1-based) as text.
inline void setDayFields(const QDate& date, uint32_t recno, const std::vector<std::pair<QString, QString>>& fields) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, true, xDayTableName(date.year(), date.month(), date.day()));
  day.table().goTo(recno);
  day.table().lockRecord(recno);
  xbase::Table& t = day.table();
  for (const auto& [f, v] : fields) {
    const int i = t.fieldIndex(f.toStdString());
    if (i >= 0 && t.fields().at(static_cast<size_t>(i)).type == 'N')
      t.replace(i, v.toDouble());
    else
      day.setFieldText(f, v);
  }
  day.table().commit();
  day.table().unlockRecord(recno);
}

// Every row of a table as a dataset sees it (deleted rows hidden).
inline int liveRows(const QString& file) {
  xDataSet ds;
  if (file == "DQS.DBF")
    OpenDQSTable(xServerPath(), ds, false);
  else
    OpenDQHTable(xServerPath(), ds, false);
  ds.setOrder(0);
  int n = 0;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip()) ++n;
  return n;
}

// Queues a text-file print into the test's folder; returns the file's path.
inline QString printToText(const QString& name) {
  const QString out = QString::fromStdString(odtest::home()) + "/" + name;
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  xPushPageSetupChoice(c);
  return out;
}

// The tables a delivery goes through, opened for writing as the board opens
// them: customers by number, history by its order key, the day's orders and
// the ledger.
struct BoardTables {
  xDataSet guests, day, history, dqs;
  BoardTables() {
    OpenDQMTable(xServerPath(), guests, true);
    guests.setOrderByName("KVM05");
    OpenDQHTable(xServerPath(), history, true);
    history.setOrderByName("DQH1Q");
    OpenDayTable(xServerPath(), day, true, dayName());
    OpenDQSTable(xServerPath(), dqs, true);
  }
};

}  // namespace dtest
