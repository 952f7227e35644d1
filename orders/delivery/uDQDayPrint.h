#pragma once
// The receipt of one order on the shop's receipt printers (TFormDQDayPrint,
// " 영수증 출력", never shown): the store printer (1) driven directly by
// ESC/POS bytes on a serial port or LPT1, or through the printer driver,
// and the kitchen printer (2), always direct. The layout is a text file in
// the data root's sys folder ("DQPRT#02.TXT", "DQPRT#02.005", ...), filled
// from the order, its customer and the clock.
//
// The bytes come from pure functions (ReceiptRenderer and the helpers
// below), so tests compare them with golden files; the form only opens the
// tables and ports and hands the bytes over.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "print/xPrintForm.h"
#include "tables/uLibKV.h"
#include "setup/uDQSet.h"

class xPortSink;
class TxPrtOn;

// Layout lines kept in memory: file line k is slot k - 1.
inline constexpr int kReceiptLayoutLines = 99;
inline constexpr int kReceiptItems = 14;

// The layout file of a layout number: "0" (any text that trims to "0" or is
// blank) "DQPRT#02.TXT", n "DQPRT#02." + n in three digits ("DQPRT#02.056").
QString xReceiptLayoutFile(const QString& layoutNumber);

// One order as the receipt reads it: the day record's fields and the
// customer's (DQM.DBF) fields as text, keyed by field name.
struct TReceiptSource {
  QHash<QString, QString> order;
  QHash<QString, QString> guest;
  QDate orderDate;
  QString o(const char* field) const { return order.value(QLatin1String(field)); }
  QString g(const char* field) const { return guest.value(QLatin1String(field)); }
};

// The customer fields a receipt takes from the order's own copies when the
// customer is gone: name, number, telephones, address and delivery places.
QHash<QString, QString> xReceiptGuestFromOrder(const QHash<QString, QString>& order);

// One item slot of the order (1..14).
struct TReceiptItem {
  QString code;
  QString name;
  qint64 price = 0;
  qint64 quantity = 0;
  qint64 amount = 0;  // the line amount after LineAmounts
  QString kind;
};
using TReceiptItems = std::array<TReceiptItem, kReceiptItems>;

// The item slots of an order with their line amounts: by kind, then the
// order's discount DQD1A spread over the "적용" slots and then all named
// slots (the one line-amount rule of order entry).
TReceiptItems xReceiptItems(const TReceiptSource& src);

// The 54 general placeholders of a receipt in the order they are replaced
// (a placeholder that holds another, such as ".WDATE" and ".DATE", goes
// first).
TFillList xReceiptTokens(const TReceiptSource& src, const QDateTime& now);

enum class TReceiptPath { Serial, Lpt };

// ESC/POS size tokens ".R2C2", ".R2C1", ".R1C2", ".R1C1" (any letter case)
// replaced by their three bytes.
QByteArray xReplaceSizeTokens(const QByteArray& line);

// What every receipt and serial list starts with (double-strike on, font
// A) and ends with (five line feeds and the partial cut).
QByteArray xReceiptStartBytes();
QByteArray xReceiptEndBytes();

// The test pattern of the settings window.
QByteArray xReceiptTestPattern();

// The CODABAR barcode of a number on the parallel path: height (1D 68 3C),
// then 1D 6B 47, the length and "A" + the trimmed number + "A".
QByteArray xReceiptBarcodeBytes(const QString& number);

// The bytes of one receipt on the direct path.
QByteArray ReceiptRenderer(const QStringList& layout, const TReceiptSource& src, const QDateTime& now,
                           TReceiptPath path);

class TFormDQDayPrint : public QObject {
  Q_OBJECT
 public:
  explicit TFormDQDayPrint(QObject* owner = nullptr);
  ~TFormDQDayPrint() override;

  // Inputs.
  bool AutoPrint = false;
  xDataSet* GuestTable = nullptr;  // the caller's DQM.DBF; opened here when not given
  QDate OrderDate;
  QString OrderNo;  // DQD1Q
  TDQSet Settings;

  // Prints the receipt of OrderNo on printer 1 and, when set, printer 2.
  void PrintReceipt(const QString& title);
  // The test pattern on printer 1 or 2 with the settings of DQTYPE.INI,
  // always on the direct path.
  void TestPrint(int printer);

  // The steps, public for the callers that need one of them.
  void PrintDirect(int printer);
  bool OpenPort(int printer);
  void WriteReceiptCom();
  void WriteReceiptLpt();
  void ClosePort();
  void PrintByDriver(const QString& title);
  void PrintRecordByDriver();
  void FillReceiptTokens();
  void LineAmounts();

  // Where the driver path's lines go (set while the job runs).
  TxPrtOn* DriverOutput = nullptr;

 private:
  bool readOrder(xDataSet& day);
  void printWithTablesOpen(const QString& title);
  // DQG03 of a product, or the order's unit price when the code is not there.
  qint64 productPrice(const QString& code, qint64 orderPrice);
  void readCustomer();
  void writeReceipt(TReceiptPath path);
  void driverLine(const QString& text, bool mileage = false);

  QString m_root;
  xDataSet m_dayTable;  // open while PrintReceipt runs
  xDataSet m_products;  // DQG.DBF, opened by the first product look-up
  QStringList m_layout;
  TReceiptSource m_src;
  TFillList m_tokens;
  TReceiptItems m_items;
  xPortSink* m_port = nullptr;
  int m_printer = 1;
  QString m_title;
};

// Registers the board's receipt printer and the serial list printer with
// the order screens.
void RegisterReceiptPrinting();

// The receipt of a new order right after its save: automatic print (a
// driver print does not wait in the page set-up). `guests` may be null.
void xPrintNewOrderReceipt(QObject* owner, xDataSet* guests, const QDate& orderDate, const QString& orderNo,
                           const TDQSet& settings);
