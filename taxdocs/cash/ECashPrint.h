#pragma once
// Printing a cash receipt from the template KVPRT#56.TXT: the placeholder
// table of a row with the identity masked, the byte stream of a receipt
// printer, the print settings (KVTYPE.INI [ECASH]) and sending bytes to the
// receipt printer's port.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "orders/delivery/uDQDayPrint.h"
#include "print/xPrintForm.h"

class xDataSet;

// The print settings of the program folder's LOG/KVTYPE.INI [ECASH], with
// the defaults of printing.
struct TECashSet {
  QString form = QStringLiteral("0");        // CFORM
  bool printerOn = false;                    // PR1ON "Y"
  QString model = QStringLiteral("SRP350");  // P1Name
  QString port = QStringLiteral("COM4");     // P1Port
  QString baud = QStringLiteral("9600");     // P1Baud
  static TECashSet Read();
  static QString Path();
};

// ".EC04": the buyer's identity with digits masked, counted from the left
// (other characters stay): a telephone (first digit 0) the 4th to 7th, a
// 13-digit resident number the 7th on, a 10-digit business number the 3rd
// to 6th, a card number the 9th to 12th.
QString ECashMaskIdentity(const QString& identity);

// ".EC01" to ".EC24" of the current row.
TFillList ECashFillList(xDataSet& kvecash);

// The template's lines that print: up to (not including) the first line
// holding ".EOF", at most the 99 lines the loader keeps.
QStringList ECashPrintedLines(const QStringList& templateLines);

// Size markers ".R2C2", ".R2C1", ".R1C2", ".R1C1", in this order: when the
// line holds one in capitals, every occurrence of it in any letter case
// becomes its bytes.
QByteArray ECashSizeMarkers(const QByteArray& line);

// The receipt printer's bytes of one receipt: start, the lines by their
// first matching rule, trailer. On the parallel path a ".BARCO" line is the
// receipt number's CODABAR barcode; on the serial path it prints as text.
QByteArray ECashEscPos(const QStringList& templateLines, const TFillList& fill, const QString& receiptNo,
                       TReceiptPath path);

// Sends bytes to the receipt printer of the settings ("LPT1": the device;
// otherwise the serial port at its speed). False after the message when the
// port cannot be opened or a write fails.
bool ECashSendToPrinter(const TECashSet& set, const QByteArray& bytes);

// "시험인쇄": the order receipts' test pattern to the receipt printer of the
// settings, whatever PR1ON says.
bool ECashTestPrint(const TECashSet& set);
