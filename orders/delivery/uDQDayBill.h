#pragma once
// The day's delivery list and order list on the receipt printers that the
// order-taking settings drive directly (TFormDQDayBill, "영수증프린터출력 by
// Serial communication", never shown): ESC/POS bytes over each printer's
// serial port, from the templates "dqprt#C4.txt" (delivery list) and
// "dqprt#D4.txt" (order list) in the data root's sys folder.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class xDataSet;
class xPortSink;

// The list bytes from the template's lines (slot k - 1 is line k) and the
// orders in the order they are walked (fields by name, as text).
// kind 2: delivery list (heading 1-2, per order 3-6, footer 7-8 only with
// sumOK; with spcOK an order whose remark DQD1C is not blank is skipped);
// kind 3: order list (heading 1-2, per order 3, footer 4-6).
QByteArray DayListRenderer(const QStringList& lines, const QVector<QHash<QString, QString>>& orders, int kind,
                           bool sumOK, bool spcOK, const QDateTime& now);

class TFormDQDayBill : public QObject {
  Q_OBJECT
 public:
  explicit TFormDQDayBill(QObject* owner = nullptr);
  ~TFormDQDayBill() override;

  // Inputs.
  xDataSet* DayTable = nullptr;  // walked in its order and filter
  bool SumOK = false;            // " 판매총액을 인쇄합니다"
  bool SpcOK = false;            // " 비고가 공백인 자료만 인쇄합니다"
  bool AllDeliverers = false;    // handed over by the delivery list; not used here
  QString Title;                 // not printed: the template has its own heading

  // Kind 2 delivery list, 3 order list; each flagged printer gets the whole
  // list.
  void PrintSerial(int kind, bool printer1, bool printer2);

  void LoadPrinterSettings();
  bool OpenPort(int printer);
  void ClosePort();
  void PrintDeliveryList();
  void PrintOrderList();

  QString P1Name, P1Port, P1Baud, P2Name, P2Port, P2Baud;

 private:
  void printList(int kind);
  xPortSink* m_port = nullptr;
};
